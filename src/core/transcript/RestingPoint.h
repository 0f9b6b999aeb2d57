#pragma once

// Where a rendering cursor rested between two pieces, kept to render again from there. A frame
// or table that comes next joins the empty resting block to the block above it, which changes
// the text just before `position`; `joinsAbove` says whether that may happen.
struct RestingPoint {
    int position = 0;
    bool joinsAbove = false;

    bool operator==(const RestingPoint &) const = default;
};
