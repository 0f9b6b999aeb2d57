/*
 * Builds each glyph as a QPainterPath within a box, then strokes or fills it with a painter whose
 * state is saved and restored around the call. paint shrinks the requested size by half the stroke
 * weight on each side and centres that box in the given one; path() then traces the shape inside
 * it.
 */
#include "ui/widgets/Glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath path(Glyph glyph, const QRectF &r)
{
    QPainterPath p;
    const QPointF c = r.center();
    switch (glyph) {
    case Glyph::Plus:
        p.moveTo(c.x(), r.top());
        p.lineTo(c.x(), r.bottom());
        p.moveTo(r.left(), c.y());
        p.lineTo(r.right(), c.y());
        break;
    case Glyph::XMark:
        p.moveTo(r.topLeft());
        p.lineTo(r.bottomRight());
        p.moveTo(r.topRight());
        p.lineTo(r.bottomLeft());
        break;
    case Glyph::ArrowUp:
        p.moveTo(c.x(), r.bottom());
        p.lineTo(c.x(), r.top());
        // The head's two wings start a tenth in from each side, 42% of the way down, and meet at
        // the shaft's top.
        p.moveTo(r.left() + r.width() * 0.1, r.top() + r.height() * 0.42);
        p.lineTo(c.x(), r.top());
        p.lineTo(r.right() - r.width() * 0.1, r.top() + r.height() * 0.42);
        break;
    case Glyph::ChevronDown:
        p.moveTo(r.left(), r.top() + r.height() * 0.3);
        p.lineTo(c.x(), r.bottom() - r.height() * 0.2);
        p.lineTo(r.right(), r.top() + r.height() * 0.3);
        break;
    case Glyph::Paperclip: {
        // Two nested U shapes joined at the top right, like a clip seen from the side.
        const qreal w = r.width() * 0.5;
        const qreal x = c.x() - w / 2;
        p.moveTo(x + w * 0.75, r.top() + r.height() * 0.3);
        p.lineTo(x + w * 0.75, r.bottom() - w * 0.5);
        // A negative sweep runs clockwise on screen: this arc goes from the right side round the
        // bottom, the next from the left side over the top; arcTo joins the current point to each
        // arc's start with a straight line.
        p.arcTo(QRectF(x + w * 0.25, r.bottom() - w, w * 0.5, w * 0.8), 0, -180);
        p.lineTo(x + w * 0.25, r.top() + w * 0.5);
        p.arcTo(QRectF(x + w * 0.25, r.top(), w * 0.75, w * 0.9), 180, -180);
        p.lineTo(x + w, r.bottom() - w * 0.4);
        break;
    }
    case Glyph::PencilLine:
        p.moveTo(r.left() + r.width() * 0.15, r.bottom() - r.height() * 0.3);
        p.lineTo(r.right() - r.width() * 0.25, r.top());
        p.lineTo(r.right(), r.top() + r.height() * 0.22);
        p.lineTo(r.left() + r.width() * 0.38, r.bottom() - r.height() * 0.12);
        p.lineTo(r.left() + r.width() * 0.1, r.bottom() - r.height() * 0.08);
        p.closeSubpath();
        p.moveTo(r.left() + r.width() * 0.5, r.bottom());
        p.lineTo(r.right(), r.bottom());
        break;
    case Glyph::StopFill:
        p.addRoundedRect(r, r.width() * 0.2, r.width() * 0.2);
        break;
    }
    return p;
}

} // namespace

void GlyphPainter::paint(QPainter &painter, Glyph glyph, const QRectF &box, qreal size,
                         const QColor &colour, qreal weight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = weight / 2;
    // Example: size 12 and weight 1.6 give a 10.4-point box, so strokes centred on its edges end
    // at the 12-point bound; StopFill, which has no pen, is shrunk the same way.
    QRectF glyphBox(0, 0, size - 2 * inset, size - 2 * inset);
    glyphBox.moveCenter(box.center());
    if (glyph == Glyph::StopFill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    } else {
        painter.setPen(QPen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(path(glyph, glyphBox));
    painter.restore();
}
