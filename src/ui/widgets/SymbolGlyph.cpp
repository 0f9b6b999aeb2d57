/*
 * Paints one symbol filling the widget's rect at a fixed size. The colour is read at every paint:
 * the override if one is set, otherwise the palette's secondary colour. A palette change therefore
 * needs no rebuild.
 */
#include "ui/widgets/SymbolGlyph.h"

#include <QPainter>

#include "ui/widgets/LabelColours.h"
#include "ui/widgets/SymbolIcon.h"

SymbolGlyph::SymbolGlyph(Symbol symbol, int size, qreal weight, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_weight(weight)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolGlyph::sizeHint() const
{
    return {m_size, m_size};
}

void SymbolGlyph::setColour(const std::optional<QColor> &colour)
{
    m_colour = colour;
    update();
}

void SymbolGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SymbolIcon::paint(painter, m_symbol, QRectF(rect()),
                      m_colour.value_or(LabelColours::secondary(palette())), m_weight);
}
