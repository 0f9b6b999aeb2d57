/*
 * Counts the decimal digits of the line count, taking zero or less as one line.
 */
#include "core/editor/GutterMetrics.h"

#include <algorithm>

namespace GutterMetrics {

int width(qsizetype lineCount)
{
    int digits = 1;
    for (qsizetype rest = std::max<qsizetype>(lineCount, 1); rest >= 10; rest /= 10)
        ++digits;
    return std::max(2, digits) * 8 + 20;
}

} // namespace GutterMetrics
