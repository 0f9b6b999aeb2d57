#pragma once

#include <QtGlobal>

// The line-number gutter's width: room for the line count's digits (at least two), eight
// points each, plus twenty for the margins and the change marks.
namespace GutterMetrics {

// 36 up to 99 lines, 44 up to 999, 52 up to 9,999; a text always has at least one line.
int width(qsizetype lineCount);

} // namespace GutterMetrics
