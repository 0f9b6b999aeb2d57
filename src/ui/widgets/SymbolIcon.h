#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

#include "ui/widgets/Symbol.h"

class QPainter;

// Draws a Symbol from its drawing in the resources, as strokes of `weight` pixels in one colour.
// Callers draw it again from the current palette when it changes, so it reads in light and dark.
namespace SymbolIcon {

void paint(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &colour, qreal weight);
// The symbol at `size` pixels (and twice that for dense screens). A symbol that stands for a
// standard action comes from the desktop's icon theme when the theme has that action's icon.
QIcon icon(Symbol symbol, const QColor &colour, int size, qreal weight = 1.5);

// A one-colour drawing from the resources that is not a symbol, stretched over `box`.
void paintDrawing(QPainter &painter, const QString &resource, const QRectF &box,
                  const QColor &colour);

// The resource holding the symbol's drawing.
QString resourcePath(Symbol symbol);
// The icon theme's name for the action the symbol stands for; empty when it stands for none.
QString themeName(Symbol symbol);

} // namespace SymbolIcon
