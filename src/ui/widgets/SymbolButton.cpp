/*
 * Renders the icon from the symbol and the palette's secondary colour. It renders it again
 * whenever the symbol or the palette changes, so the pixmap never keeps an old colour. The help
 * text sets both the tooltip and the accessible name, in the constructor and in setSymbol.
 */
#include "ui/widgets/SymbolButton.h"

#include <QEvent>

#include "ui/widgets/LabelColours.h"
#include "ui/widgets/SymbolIcon.h"

SymbolButton::SymbolButton(Symbol symbol, int glyphSize, qreal weight, int frame,
                           const QString &help, QWidget *parent)
    : QToolButton(parent)
    , m_symbol(symbol)
    , m_glyphSize(glyphSize)
    , m_weight(weight)
{
    setAutoRaise(true);
    // Tab focus only: clicking does not move focus here.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(frame, frame);
    setIconSize(QSize(glyphSize, glyphSize));
    setToolTip(help);
    setAccessibleName(help);
    drawIcon();
}

void SymbolButton::setSymbol(Symbol symbol, const QString &help)
{
    m_symbol = symbol;
    setToolTip(help);
    setAccessibleName(help);
    drawIcon();
}

void SymbolButton::changeEvent(QEvent *event)
{
    // On a palette change, such as light to dark, the icon is rendered again before the base class
    // sees the event.
    if (event->type() == QEvent::PaletteChange)
        drawIcon();
    QToolButton::changeEvent(event);
}

void SymbolButton::drawIcon()
{
    setIcon(SymbolIcon::icon(m_symbol, LabelColours::secondary(palette()), m_glyphSize, m_weight));
}
