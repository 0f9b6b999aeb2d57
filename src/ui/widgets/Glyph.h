#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Small line symbols drawn with the painter, so they take any colour and stay sharp at any
// scale, whatever icon theme the desktop has.
enum class Glyph { Plus, XMark, ArrowUp, StopFill, Paperclip, PencilLine, ChevronDown };

namespace GlyphPainter {

// Draws `glyph` centred in `box`, `size` points tall, with strokes of `weight` points.
void paint(QPainter &painter, Glyph glyph, const QRectF &box, qreal size, const QColor &colour,
           qreal weight);

} // namespace GlyphPainter
