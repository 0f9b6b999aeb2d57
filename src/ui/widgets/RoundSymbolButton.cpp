/*
 * Paints a round push button: a filled circle at a fixed diameter, a symbol centred in it, and a
 * ring while it has focus. The constructor fixes the size and gives `help` as both tooltip and
 * accessible name. paintEvent reads the enabled and pressed state and the palette on every paint,
 * so a state or palette change shows on the next repaint.
 */
#include "ui/widgets/RoundSymbolButton.h"

#include <QPainter>

#include "ui/widgets/LabelColours.h"
#include "ui/widgets/SymbolIcon.h"

RoundSymbolButton::RoundSymbolButton(Symbol symbol, int glyphSize, qreal weight, int diameter,
                                     const QString &help, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_glyphSize(glyphSize)
    , m_weight(weight)
    , m_diameter(diameter)
{
    setToolTip(help);
    setAccessibleName(help);
    setFocusPolicy(Qt::StrongFocus);
    // The fixed size matches sizeHint, so layouts never stretch the circle into an ellipse.
    setFixedSize(diameter, diameter);
}

QSize RoundSymbolButton::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void RoundSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the antialiased rim stays inside the widget's rect instead of being
    // clipped.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool live = isEnabled();
    painter.setPen(Qt::NoPen);
    painter.setBrush(live ? palette().color(QPalette::Highlight)
                          : LabelColours::quaternary(palette()));
    painter.drawEllipse(circle);
    QColor glyph = live ? QColor(Qt::white) : LabelColours::secondary(palette());
    // Pressed dims the glyph through LabelColours::faded at 0.6, whether or not the button is
    // enabled.
    if (isDown())
        glyph = LabelColours::faded(glyph, 0.6);
    QRectF box(0, 0, m_glyphSize, m_glyphSize);
    box.moveCenter(circle.center());
    SymbolIcon::paint(painter, m_symbol, box, glyph, m_weight);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight).lighter(130), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by 0.75, half the 1.5 pen width, so the ring's stroke lies wholly inside the
        // filled circle.
        painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}
