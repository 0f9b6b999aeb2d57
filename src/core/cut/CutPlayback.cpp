/*
 * Decides what a cut player shows. mediaURL picks a take's cached local file or an allowed remote
 * URL. activeTakeUrl and nextTakeUrl map the clamped playhead, and the entry after a given one, to
 * media through a caller-supplied lookup. The remaining helpers format time and badges and decide
 * when a drifted player must seek.
 */
#include "core/cut/CutPlayback.h"

#include <algorithm>
#include <cmath>

#include "core/base/HttpsOrLoopback.h"

namespace CutPlayback {

std::optional<QUrl> mediaURL(const Take &take, const CachedFile &cachedFile)
{
    // The cache is asked first, so a cached take plays from disk even when its URL would be
    // refused below.
    if (take.outputCas && cachedFile) {
        if (std::optional<QUrl> local = cachedFile(*take.outputCas))
            return local;
    }
    if (!take.outputUrl)
        return std::nullopt;
    // The service's URL is handed to GStreamer, which would open a file or any protocol it has a
    // plugin for: only a download over https or from this computer is played.
    const QUrl url(*take.outputUrl, QUrl::StrictMode);
    if (!HttpsOrLoopback::allows(url))
        return std::nullopt;
    return url;
}

double clampedPlayhead(double playhead, double total)
{
    // Clamps only from above, one millisecond short of the end: with a total of 10 a playhead of
    // 10 becomes 9.999, and an empty cut clamps to 0.
    return std::min(playhead, std::max(total - 0.001, 0.0));
}

std::optional<QUrl> activeTakeUrl(const CutTimeline &timeline, double playhead,
                                  const EntryMedia &media)
{
    const std::optional<CutTimeline::Entry> entry =
        timeline.entryAt(clampedPlayhead(playhead, timeline.total()));
    return entry ? media(*entry) : std::nullopt;
}

std::optional<QUrl> nextTakeUrl(const CutTimeline::Entry &entry, const CutTimeline &timeline,
                                const EntryMedia &media)
{
    const QList<CutTimeline::Entry> &entries = timeline.entries();
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i].id() == entry.id())
            return media(entries[i + 1]);
    }
    return std::nullopt;
}

QString timecode(double seconds)
{
    // NaN, infinite and negative seconds all show as 00:00.
    const qint64 whole = std::isfinite(seconds) ? qint64(std::floor(std::max(seconds, 0.0))) : 0;
    return QString::asprintf("%02lld:%02lld", whole / 60, whole % 60);
}

QString proxyBadgeText(const Take &take)
{
    return take.resolution ? u"Proxy · "_qs + *take.resolution : u"Proxy"_qs;
}

bool needsSeek(double current, double offset)
{
    return !std::isfinite(current) || std::abs(current - offset) > SeekTolerance;
}

} // namespace CutPlayback
