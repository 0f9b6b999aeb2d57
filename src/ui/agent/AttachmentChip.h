#pragma once

#include <QUuid>
#include <QWidget>

#include "core/agent/ChatAttachment.h"

// One pending attachment above the composer: its thumbnail, its name and a button to take it
// off the message.
class AttachmentChip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttachmentChip)

public:
    explicit AttachmentChip(const ChatAttachment &attachment, QWidget *parent = nullptr);

    QUuid attachmentId() const { return m_id; }

signals:
    void removeRequested(const QUuid &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUuid m_id;
};
