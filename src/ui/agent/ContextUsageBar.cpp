/*
 * Draws a capsule-shaped usage bar. A faint full-width capsule is the track. It is then used as a
 * clip, and the coloured segment widths from ContextUsageText::segmentWidths are painted one after
 * another from the left. setUsage only stores the figures and schedules a repaint; all drawing
 * happens in paintEvent.
 */
#include "ui/agent/ContextUsageBar.h"

#include <QPainter>
#include <QPainterPath>

#include "core/agent/ContextUsageText.h"
#include "ui/agent/SliceColours.h"
#include "ui/widgets/LabelColours.h"

namespace {

constexpr int barHeight = 8;

} // namespace

ContextUsageBar::ContextUsageBar(QWidget *parent)
    : QWidget(parent)
{
    // The height is fixed to barHeight, so the capsule's corner radius is always half of 8, i.e.
    // 4.
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ContextUsageBar::setUsage(double usage, const QList<ContextSlice> &slices)
{
    m_usage = usage;
    m_slices = slices;
    update();
}

QSize ContextUsageBar::sizeHint() const
{
    return {200, barHeight};
}

void ContextUsageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = rect();
    QPainterPath capsule;
    // Each corner radius is half the height, so the ends are full semicircles.
    capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    painter.fillPath(capsule, LabelColours::quaternary(palette()));
    // Clipping to the capsule lets the square-ended segment rectangles take on the rounded ends
    // without each being shaped.
    painter.setClipPath(capsule);
    const QList<double> widths = ContextUsageText::segmentWidths(m_slices, m_usage, bar.width());
    qreal left = bar.left();
    // Segments are laid end to end. Each one starts where the previous one's width ended, and the
    // slice index picks its colour.
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const QColor colour = SliceColours::shade(ContextUsageText::colour(m_slices, i), palette());
        painter.fillRect(QRectF(left, bar.top(), widths[i], bar.height()), colour);
        left += widths[i];
    }
}
