/*
 * Paints a card's status line: a small dot in the given colour, then the label in the secondary
 * caption colour, starting four pixels right of the dot.
 */
#include "ui/cut/CardStatusLine.h"

#include <QPainter>

#include "ui/cut/CutFonts.h"
#include "ui/widgets/LabelColours.h"

namespace CardStatusLine {

void paint(QPainter &painter, qreal top, qreal width, const QColor &dot, const QString &label,
           const QPalette &palette)
{
    constexpr qreal DotSize = 5;
    // With Height 14 and DotSize 5, the dot's top sits 4.5 below top, which centres it in the
    // line.
    const QRectF circle(1, top + (Height - DotSize) / 2, DotSize, DotSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(circle);
    painter.setFont(CutFonts::secondCaption());
    painter.setPen(LabelColours::secondary(palette));
    painter.drawText(QRectF(circle.right() + 4, top, width, Height),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
}

} // namespace CardStatusLine
