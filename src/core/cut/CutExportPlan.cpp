/*
 * Builds an export plan in two passes over the timeline. The first pass resolves each entry's take
 * and clip through the caller's lookups and fixes the programme's frame rate and size from the
 * first clip with a positive rate. The second pass turns each entry's duration into frames at that
 * rate and attaches the take and media. totalFrames and gapShotIds then only read the finished
 * shot list.
 */
#include "core/cut/CutExportPlan.h"

#include <utility>

namespace {

// Durations come from untrusted text: a shot is bounded so frame sums cannot overflow.
constexpr qint64 MaxShotSeconds = 24 * 3600;

} // namespace

CutExportPlan CutExportPlan::build(const QString &title, const CutTimeline &timeline,
                                   const TakeFor &takeFor, const ClipFor &clipFor)
{
    CutExportPlan plan;
    plan.title = title;
    QList<std::pair<std::optional<Take>, std::optional<Clip>>> sources;
    bool rateKnown = false;
    for (const CutTimeline::Entry &entry : timeline.entries()) {
        std::optional<Take> take = takeFor(entry.id());
        std::optional<Clip> clip = take ? clipFor(*take) : std::nullopt;
        // Only the first clip with a positive rate sets the rate, and its size is copied only when
        // both sides are positive: a 30 fps clip without a size gives 30 fps at 1280x720.
        if (clip && clip->frameRate > 0 && !rateKnown) {
            plan.frameRate = clip->frameRate;
            if (clip->width > 0 && clip->height > 0) {
                plan.width = clip->width;
                plan.height = clip->height;
            }
            rateKnown = true;
        }
        sources.append({take, clip});
    }
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const CutShot &shot = timeline.entries()[i].shot;
        CutExportShot exported;
        exported.shotId = shot.id;
        // The duration is clamped to 0..MaxShotSeconds before multiplying: 5 at 24 fps gives 120
        // frames, and a negative duration gives 0.
        exported.frames = qBound<qint64>(0, shot.duration, MaxShotSeconds) * plan.frameRate;
        // Media is attached only when both a take and its clip were found; otherwise the shot
        // keeps empty media and reads as a gap.
        if (sources[i].first && sources[i].second) {
            exported.take = sources[i].first;
            exported.media = sources[i].second->media;
            exported.clipFrames = sources[i].second->frames;
        }
        plan.shots.append(exported);
    }
    return plan;
}

qint64 CutExportPlan::totalFrames() const
{
    qint64 total = 0;
    for (const CutExportShot &shot : shots)
        total += shot.frames;
    return total;
}

QStringList CutExportPlan::gapShotIds() const
{
    QStringList ids;
    for (const CutExportShot &shot : shots) {
        if (shot.isGap())
            ids.append(shot.shotId);
    }
    return ids;
}
