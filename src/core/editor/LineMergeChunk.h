#pragma once

#include <QString>

// One stretch of a three-way merge's result, in order. A settled chunk holds the merged lines; a
// conflict keeps both sides whole, and the base lines they both replaced, so nothing is lost and
// either side can be taken later. Texts are whole lines with their "\n" (the last line of a
// text may lack it).
struct LineMergeChunk {
    bool conflict = false;
    QString text; // settled text; empty for a conflict
    QString ours; // for a conflict: our lines, the base's and theirs
    QString base;
    QString theirs;

    bool operator==(const LineMergeChunk &) const = default;
};
