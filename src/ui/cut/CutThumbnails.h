#pragma once

#include <exception>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "core/session/AnswerTickets.h"

class CutSession;

// The first frames of the display takes of a cut's shots, for the filmstrip: by media key, at
// most 384 pixels wide, never evicted. Frames are decoded one take at a time, in a new run
// whenever a shot's takes or the pins change.
class CutThumbnails final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutThumbnails)

public:
    static constexpr int MaximumWidth = 384;

    explicit CutThumbnails(CutSession &cut, QObject *parent = nullptr);

    // The thumbnail of the shot's display take, if it was made.
    QImage thumbnail(const QString &shotId) const;

signals:
    void changed();

private:
    void startLoading();
    void logFailure(std::exception_ptr error);
    static QCoro::Task<void> load(QPointer<CutThumbnails> thumbnails, AnswerTickets::Ticket ticket);

    CutSession &m_cut;
    AnswerTickets m_tickets;
    QHash<QString, QImage> m_images;
};
