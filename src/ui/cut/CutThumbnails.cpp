/*
 * Keeps first-frame thumbnails by media key, driven by the session's shot, pin and outline
 * signals. requestShot records which shots want a key and queues a request unless the picture is
 * stored, decoding or already queued. startWaiting then runs up to DecodesAtOnce FirstFrameGrab
 * decodes, skipping requests that no shot wants any longer. Each finished grab frees its slot,
 * requeues a key that failed for the first time, stores a picture and starts the next waiting
 * request.
 */
#include "ui/cut/CutThumbnails.h"

#include <algorithm>

#include "core/cut/CutPlayback.h"
#include "core/cut/CutTakes.h"
#include "core/service/MediaCache.h"
#include "core/session/CutSession.h"

CutThumbnails::CutThumbnails(CutSession &cut, QObject *parent)
    : CutThumbnails(cut, &FirstFrameGrab::picture, parent)
{
}

CutThumbnails::CutThumbnails(CutSession &cut, FirstFrameGrab::Converter convert, QObject *parent)
    : QObject(parent)
    , m_cut(cut)
    , m_convert(std::move(convert))
{
    connect(&cut, &CutSession::shotChanged, this, &CutThumbnails::requestShot);
    connect(&cut, &CutSession::pinsChanged, this, &CutThumbnails::requestAll);
    connect(&cut, &CutSession::outlineChanged, this, &CutThumbnails::requestAll);
    // Asks for every shot of the current timeline, so decoding starts before any change arrives.
    requestAll();
}

QImage CutThumbnails::thumbnail(const QString &shotId) const
{
    // The lookup goes through the current display take: after a pin changes it, the old key's
    // image stays stored but is no longer returned for this shot.
    const std::optional<Take> take = m_cut.displayTake(shotId);
    const std::optional<QString> key = take ? CutTakes::mediaKey(*take) : std::nullopt;
    return key ? m_images.value(*key) : QImage();
}

void CutThumbnails::requestAll()
{
    for (const CutTimeline::Entry &entry : m_cut.timeline().entries())
        requestShot(entry.id());
}

// Called for every change of a shot's takes (lookups, rolls, polls): cheap when the picture is
// there or on its way.
void CutThumbnails::requestShot(const QString &shotId)
{
    const std::optional<Take> take = m_cut.displayTake(shotId);
    const std::optional<QString> key = take ? CutTakes::mediaKey(*take) : std::nullopt;
    if (!key)
        return;
    // The shot is recorded before the early returns, so a shot that joins a decode already running
    // is still told by store when that decode ends.
    m_shotsByKey[*key].insert(shotId);
    if (m_images.contains(*key) || m_decoding.contains(*key))
        return;
    const bool waiting =
        std::any_of(m_waiting.cbegin(), m_waiting.cend(),
                    [&key](const Request &request) { return request.key == *key; });
    if (waiting)
        return;
    // A take whose media gives no URL is neither queued nor retried.
    const std::optional<QUrl> url = CutPlayback::mediaURL(*take, &MediaCache::localURL);
    if (!url)
        return;
    m_waiting.append({*key, *url});
    startWaiting();
}

bool CutThumbnails::isWanted(const QString &key) const
{
    const QSet<QString> shots = m_shotsByKey.value(key);
    return std::any_of(shots.cbegin(), shots.cend(), [this, &key](const QString &shotId) {
        const std::optional<Take> take = m_cut.displayTake(shotId);
        return take && CutTakes::mediaKey(*take) == key;
    });
}

void CutThumbnails::startWaiting()
{
    while (m_decoding.size() < DecodesAtOnce && !m_waiting.isEmpty()) {
        const Request request = m_waiting.takeFirst();
        // A skipped request does not take a slot: the loop goes on to the next waiting one.
        if (!isWanted(request.key))
            continue;
        m_decoding.insert(request.key);
        auto *grab = new FirstFrameGrab(request.url, MaximumWidth, m_convert, this);
        connect(grab, &FirstFrameGrab::finished, this,
                [this, grab, request](const QImage &picture) {
                    grab->deleteLater();
                    m_decoding.remove(request.key);
                    // Only a key's first failure requeues it; store ignores the null picture
                    // either way, so a later requestShot can still queue it again.
                    if (picture.isNull() && !m_retried.contains(request.key)) {
                        m_retried.insert(request.key);
                        m_waiting.append(request);
                    }
                    store(request.key, picture);
                    // Each finish refills the slot it freed, so the queue drains with no other
                    // trigger.
                    startWaiting();
                });
    }
}

// A clip that gave no picture is forgotten, so the next request for it tries again.
void CutThumbnails::store(const QString &key, const QImage &picture)
{
    if (picture.isNull())
        return;
    m_images.insert(key, picture);
    const QSet<QString> shots = m_shotsByKey.value(key);
    for (const QString &shotId : shots) {
        const std::optional<Take> take = m_cut.displayTake(shotId);
        // Only shots whose display take still has this key are told; a shot that moved to another
        // take hears nothing.
        if (take && CutTakes::mediaKey(*take) == key)
            emit shotReady(shotId);
    }
}
