/*
 * Formats a usage fraction and a slice list into the ring's arc, its help text, the panel's labels
 * and the bar's segment widths. Both percentage texts go through wholePercent, so they always
 * agree. Colours and widths are computed by slice index, so callers must pass both functions the
 * same list.
 */
#include "core/agent/ContextUsageText.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/agent/TokenCount.h"

namespace {

constexpr double smallestArc = 0.03;
constexpr std::array cycle{SliceColour::Purple, SliceColour::Pink, SliceColour::Orange,
                           SliceColour::Teal, SliceColour::Blue};

// A usage of 4350 ÷ 15000 is 0.29 exactly in words but 28.999… × 100 in binary; the tolerance
// keeps such a value from showing one percent less than it is.
int wholePercent(double usage)
{
    // Negative values and NaN give 0, because the comparison is false for NaN.
    if (!(usage > 0))
        return 0;
    // 0.29 gives floor(28.999… + 1e-9) = 29, and 1.7 is capped to 100.
    return int(std::floor(std::min(usage, 1.0) * 100 + 1e-9));
}

qint64 totalTokens(const QList<ContextSlice> &slices)
{
    qint64 total = 0;
    for (const ContextSlice &slice : slices)
        total += slice.tokens;
    return total;
}

} // namespace

namespace ContextUsageText {

double ringFraction(double usage)
{
    if (!(usage > smallestArc)) // NaN included
        return smallestArc;
    return std::min(usage, 1.0);
}

QString ringHelp(double usage)
{
    return u"Context used: "_qs + QString::number(wholePercent(usage)) + u'%';
}

QString percentFull(double usage)
{
    return QString::number(wholePercent(usage)) + u"% Full"_qs;
}

QString tokenSummary(qint64 used, std::optional<qint64> window)
{
    QString text = u'~' + TokenCount::label(used);
    if (window)
        text += u" / "_qs + TokenCount::label(*window);
    return text + u" tokens"_qs;
}

SliceColour colour(const QList<ContextSlice> &slices, qsizetype index)
{
    // An index out of range gives a default slice rather than failing, and the grey applies at
    // whatever position the slice sits.
    if (slices.value(index).label == u"System prompt")
        return SliceColour::SystemGrey;
    // The position includes the system prompt slice, so the colours after it start at Pink; index
    // 5 wraps back to Purple.
    return cycle[size_t(index % qsizetype(cycle.size()))];
}

QList<double> segmentWidths(const QList<ContextSlice> &slices, double usage, double barWidth)
{
    const qint64 total = totalTokens(slices);
    if (total < 1)
        return {};
    // With a bar of 200, a usage of 0.5 and slices of 1 and 3 tokens, the widths come out as 25
    // and 75.
    const double used = barWidth * std::clamp(usage, 0.0, 1.0);
    QList<double> widths;
    widths.reserve(slices.size());
    for (const ContextSlice &slice : slices)
        widths.append(used * double(slice.tokens) / double(total));
    return widths;
}

} // namespace ContextUsageText
