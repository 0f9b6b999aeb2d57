#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "core/cut/CutExportShot.h"
#include "core/cut/CutTimeline.h"

// What an export writes: the cut's shots in order at one frame rate, each with the take that
// plays for it (the pinned take, else the display take) and its media.
struct CutExportPlan {
    static constexpr int DefaultFrameRate = 24;

    struct Clip {
        QString media;
        qint64 frames = 0;
        int frameRate = 0;
        int width = 0;
        int height = 0;
    };
    using TakeFor = std::function<std::optional<Take>(const QString &shotId)>;
    using ClipFor = std::function<std::optional<Clip>(const Take &take)>;

    QString title;
    int frameRate = DefaultFrameRate;
    int width = 1280; // the first clip's picture size
    int height = 720;
    QList<CutExportShot> shots;

    // The programme runs at the first clip's frame rate and size (DefaultFrameRate and 720p
    // without one); a take
    // whose clip is unknown leaves a gap.
    static CutExportPlan build(const QString &title, const CutTimeline &timeline,
                               const TakeFor &takeFor, const ClipFor &clipFor);

    qint64 totalFrames() const;
    // Shots that leave a gap, in cut order.
    QStringList gapShotIds() const;

    bool operator==(const CutExportPlan &) const = default;
};
