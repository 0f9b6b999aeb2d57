#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QtGlobal>

#include "core/agent/ContextSlice.h"
#include "core/agent/SliceColour.h"

// What the composer's context ring and the context-usage panel show for a usage fraction
// (tokens used ÷ window) and the prompt's slices.
namespace ContextUsageText {

// The share of the ring's circle the arc covers: never less than 3 %, so an empty context
// still shows a dot, and never more than the whole circle.
double ringFraction(double usage);
// The ring button's help text, "Context used: 42%".
QString ringHelp(double usage);
// "42% Full": the whole percent, at most 100.
QString percentFull(double usage);
// "~12.3K tokens", or "~12.3K / 200K tokens" when the window is known.
QString tokenSummary(qint64 used, std::optional<qint64> window);
// Grey for the "System prompt" slice; the others cycle through five colours by position.
SliceColour colour(const QList<ContextSlice> &slices, qsizetype index);
// The widths of the bar's segments, one per slice and in order, together covering the used
// share of `barWidth`; none when the slices hold no tokens.
QList<double> segmentWidths(const QList<ContextSlice> &slices, double usage, double barWidth);

} // namespace ContextUsageText
