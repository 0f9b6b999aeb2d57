/*
 * Draws a filled circle in the slice's shade at a fixed 7-pixel size, choosing the shade from the
 * current palette on each paint.
 */
#include "ui/agent/SliceDot.h"

#include <QPainter>

#include "ui/agent/SliceColours.h"

namespace {

constexpr qreal diameter = 7;

} // namespace

SliceDot::SliceDot(SliceColour colour, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
{
    // Fixed to its hint, so layouts cannot stretch the dot.
    setFixedSize(sizeHint());
}

QSize SliceDot::sizeHint() const
{
    return {int(diameter), int(diameter)};
}

void SliceDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SliceColours::shade(m_colour, palette()));
    painter.drawEllipse(QRectF(rect()).center(), diameter / 2, diameter / 2);
}
