#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

#include "ui/widgets/Symbol.h"

class QPainter;

// Draws a Symbol as strokes of `weight` pixels in one colour. Callers draw it again from the
// current palette when it changes, so it reads in light and dark.
namespace SymbolIcon {

void paint(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &colour, qreal weight);
// The symbol at `size` pixels (and twice that for dense screens).
QIcon icon(Symbol symbol, const QColor &colour, int size, qreal weight = 1.5);

} // namespace SymbolIcon
