#include "ui/cut/CutThumbnails.h"

#include <chrono>

#include <qcoro/qcorosignal.h>

#include "core/cut/CutPlayback.h"
#include "core/cut/CutTakes.h"
#include "core/service/MediaCache.h"
#include "core/session/CutSession.h"
#include "core/tasks/OwnedTask.h"
#include "ui/cut/MediaShotPlayer.h"

namespace {

const QString RunKey = u"thumbnails"_qs;

} // namespace

CutThumbnails::CutThumbnails(CutSession &cut, QObject *parent)
    : QObject(parent)
    , m_cut(cut)
{
    connect(&cut, &CutSession::shotChanged, this, &CutThumbnails::startLoading);
    connect(&cut, &CutSession::pinsChanged, this, &CutThumbnails::startLoading);
}

QImage CutThumbnails::thumbnail(const QString &shotId) const
{
    const std::optional<Take> take = m_cut.displayTake(shotId);
    const std::optional<QString> key = take ? CutTakes::mediaKey(*take) : std::nullopt;
    return key ? m_images.value(*key) : QImage();
}

void CutThumbnails::startLoading()
{
    OwnedTask::start(this, load(QPointer(this), m_tickets.take(RunKey)),
                     &CutThumbnails::logFailure);
}

// A missing thumbnail shows as the card's plain face; nothing more to tell the user.
void CutThumbnails::logFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        qWarning("Thumbnails of the cut stopped: %s", failure.what());
    } catch (...) {
        qWarning("Thumbnails of the cut stopped");
    }
}

// One entry at a time: the first frame of each display take whose media has no thumbnail yet.
// A frame that does not come is skipped, and tried again on the next run; a newer run ends this
// one at its next step.
QCoro::Task<void> CutThumbnails::load(QPointer<CutThumbnails> thumbnails,
                                      AnswerTickets::Ticket ticket)
{
    const QList<CutTimeline::Entry> entries = thumbnails->m_cut.timeline().entries();
    for (const CutTimeline::Entry &entry : entries) {
        if (!thumbnails || !thumbnails->m_tickets.isCurrent(ticket))
            co_return;
        const std::optional<Take> take = thumbnails->m_cut.displayTake(entry.id());
        const std::optional<QString> key = take ? CutTakes::mediaKey(*take) : std::nullopt;
        if (!key || thumbnails->m_images.contains(*key))
            continue;
        const std::optional<QUrl> url = CutPlayback::mediaURL(*take, &MediaCache::localURL);
        if (!url)
            continue;
        MediaShotPlayer grabber(*url);
        grabber.setMuted(true);
        grabber.preroll();
        const std::optional<QImage> frame =
            co_await qCoro(&grabber, &MediaShotPlayer::frameArrived, std::chrono::seconds(10));
        if (!thumbnails)
            co_return;
        if (!frame || frame->isNull())
            continue;
        thumbnails->m_images.insert(
            *key, frame->width() > MaximumWidth
                      ? frame->scaledToWidth(MaximumWidth, Qt::SmoothTransformation)
                      : *frame);
        emit thumbnails->changed();
    }
}
