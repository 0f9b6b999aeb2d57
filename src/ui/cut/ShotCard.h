#pragma once

#include <QImage>
#include <QWidget>

#include "core/cut/CutTimeline.h"
#include "core/cut/ShotDisplayStatus.h"

// One shot on the filmstrip: a small frame with its thumbnail (when its display take has one),
// its id and duration, and below it a dot and label for its render status. The shot under the
// playhead is outlined in the accent colour. A click or Return selects it.
class ShotCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShotCard)

public:
    static constexpr int FrameWidth = 96;
    static constexpr int FrameHeight = 54;

    explicit ShotCard(const CutTimeline::Entry &entry, QWidget *parent = nullptr);

    const CutTimeline::Entry &entry() const { return m_entry; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);
    ShotDisplayStatus status() const { return m_status; }
    void setStatus(ShotDisplayStatus status);
    void setThumbnail(const QImage &thumbnail);

    QSize sizeHint() const override;

signals:
    void selected();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void describe();

    CutTimeline::Entry m_entry;
    bool m_current = false;
    ShotDisplayStatus m_status = ShotDisplayStatus::Unrendered;
    QImage m_thumbnail;
};
