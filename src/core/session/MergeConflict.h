#pragma once

#include <QString>

#include "core/editor/LineMergeResult.h"

// A three-way merge that could not settle by itself, waiting for the user: the merged chunks
// with both sides whole, what to call each side, and a sentence on how it came about. Nothing
// of it is written into the file until a side is taken.
struct MergeConflict {
    LineMergeResult result;
    // The file's text when the conflict came up, which it keeps meanwhile.
    QString ours;
    // Short names of the sides, as buttons and pane titles use them ("Mine", "Agent's").
    QString oursLabel;
    QString theirsLabel;
    QString message;

    bool operator==(const MergeConflict &) const = default;
};
