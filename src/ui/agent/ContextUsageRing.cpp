/*
 * Draws the composer's small context gauge. A faint full circle is overlaid with an arc whose
 * length is ContextUsageText::ringFraction of the usage. The widget is fixed at 22 by 22 and
 * ignores mouse events. setUsage repaints only when the arc fraction actually changes.
 */
#include "ui/agent/ContextUsageRing.h"

#include <QPainter>

#include "core/agent/ContextUsageText.h"
#include "ui/widgets/LabelColours.h"

namespace {

constexpr int frame = 22;
constexpr qreal diameter = 13;
constexpr qreal lineWidth = 2;

} // namespace

ContextUsageRing::ContextUsageRing(QWidget *parent)
    : QWidget(parent)
    , m_arcFraction(ContextUsageText::ringFraction(0))
{
    setFixedSize(frame, frame);
    // Mouse events pass through this widget to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(tr("Context usage"));
}

void ContextUsageRing::setUsage(double usage)
{
    const double fraction = ContextUsageText::ringFraction(usage);
    // Usages that map to the same fraction leave the widget unpainted.
    if (fraction == m_arcFraction)
        return;
    m_arcFraction = fraction;
    update();
}

QSize ContextUsageRing::sizeHint() const
{
    return {frame, frame};
}

void ContextUsageRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the 13-wide circle in the 22-wide frame: the offset is (22 − 13) / 2 = 4.5 on each
    // axis.
    const QRectF circle(QPointF(width() - diameter, height() - diameter) / 2,
                        QSizeF(diameter, diameter));
    painter.setPen(QPen(LabelColours::quaternary(palette()), lineWidth));
    painter.drawEllipse(circle);
    painter.setPen(
        QPen(LabelColours::secondary(palette()), lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree: start at
    // twelve and sweep negatively to go clockwise.
    painter.drawArc(circle, 90 * 16, -qRound(m_arcFraction * 360 * 16));
}
