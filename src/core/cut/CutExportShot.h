#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

#include "core/base/Take.h"

// One shot of an exported cut as the cut plays it: `frames` long at the programme's rate, the
// take's first `clipFrames` shown and its last frame held for the rest; a shot without a take
// (or without media) is a gap of its length.
struct CutExportShot {
    QString shotId;
    qint64 frames = 0;
    std::optional<Take> take;
    QString media; // the file the export points at; empty for a gap
    qint64 clipFrames = 0;

    bool isGap() const { return !take || media.isEmpty() || clipFrames <= 0; }
    // The take's frames that play, trimmed to the shot.
    qint64 playedFrames() const { return isGap() ? 0 : qMin(clipFrames, frames); }
    // Frames the take's last frame is held for when the shot outlasts its clip.
    qint64 heldFrames() const { return isGap() ? 0 : frames - playedFrames(); }

    bool operator==(const CutExportShot &) const = default;
};
