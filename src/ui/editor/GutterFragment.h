#pragma once

#include <optional>

#include <QRectF>

#include "core/editor/LineDiff.h"

// What the gutter draws beside one visible line fragment of the text. A wrapped line has one
// fragment per screen line: each carries the line's change bar, only the first its number and
// the mark of lines removed above it, only the last the mark of lines removed below it.
struct GutterFragment {
    QRectF rect;                         // in the gutter's coordinates (its width is the gutter's)
    std::optional<qsizetype> lineNumber; // absent on a wrapped line's later fragments
    std::optional<LineDiff::Mark> mark;
    bool deletionAbove = false; // base lines were removed just above this line
    bool deletionBelow = false; // ... just below it (the last line only, its last fragment)
    bool isCurrentLine = false;

    bool operator==(const GutterFragment &) const = default;
};
