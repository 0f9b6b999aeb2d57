#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

#include "core/base/Take.h"
#include "core/cut/CutTimeline.h"

// The rules of playing a cut as one programme: which take's media plays at the playhead, which
// plays next, how the playhead is shown, and when a player has drifted far enough to seek.
namespace CutPlayback {

constexpr int TickMilliseconds = 100;
constexpr double TickSeconds = 0.1;
// A player is moved to the playhead only beyond this drift, so the ticks never seek.
constexpr double SeekTolerance = 0.4;
// A shot's video that ends this close to the shot's end hands over to the next shot at once.
constexpr double EndOfShotTolerance = 0.3;

// The local file of a cached content address, if the media cache holds it.
using CachedFile = std::function<std::optional<QUrl>(const QString &address)>;
// The media URL of an entry's display take, if it has one.
using EntryMedia = std::function<std::optional<QUrl>(const CutTimeline::Entry &entry)>;

// The cached file of the take's output address, else its output URL when that is https or http to
// this computer (HttpsOrLoopback); a local file is played only through `cachedFile`.
std::optional<QUrl> mediaURL(const Take &take, const CachedFile &cachedFile);
// The playhead held inside the cut, so a playhead at the very end still shows the last shot.
double clampedPlayhead(double playhead, double total);
// The media at the clamped playhead.
std::optional<QUrl> activeTakeUrl(const CutTimeline &timeline, double playhead,
                                  const EntryMedia &media);
// The media of the entry after `entry`; none for the last entry or one not in the timeline.
std::optional<QUrl> nextTakeUrl(const CutTimeline::Entry &entry, const CutTimeline &timeline,
                                const EntryMedia &media);
// Whole seconds as "mm:ss", minutes unbounded: 75.9 gives "01:15", 3600 "60:00".
QString timecode(double seconds);
// "Proxy · 720p", or "Proxy" for a take without a resolution.
QString proxyBadgeText(const Take &take);
// Whether a player at `current` seconds must seek to `offset`.
bool needsSeek(double current, double offset);

} // namespace CutPlayback
