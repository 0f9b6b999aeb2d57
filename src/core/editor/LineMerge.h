#pragma once

#include <QStringView>

#include "core/editor/LineMergeResult.h"

// Three-way merge by lines with diff3's rules: a change on one side only is taken; the same
// change on both sides is taken once; changes of both sides that overlap (or touch) and differ
// are a conflict that keeps both. A pure function: no state, no failure.
namespace LineMerge {

LineMergeResult merge3(QStringView base, QStringView ours, QStringView theirs);

} // namespace LineMerge
