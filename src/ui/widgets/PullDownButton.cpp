/*
 * Sets up a tool button that drops its own menu on click and registers the accessible interface
 * once per process; subclasses paint with paintChevron and paintFocus.
 */
#include "ui/widgets/PullDownButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "ui/widgets/PullDownButtonAccessible.h"
#include "ui/widgets/SymbolIcon.h"

PullDownButton::PullDownButton(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setMenu(new QMenu(this));
    PullDownButtonAccessible::install();
}

void PullDownButton::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter open the menu here; other keys, Space included, go to QToolButton.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

qreal PullDownButton::paintChevron(QPainter &painter, qreal left, qreal size,
                                   const QColor &colour) const
{
    const QRectF box(left, (height() - size) / 2, size, size);
    SymbolIcon::paint(painter, Symbol::ChevronDown, box, colour, 1.6);
    // The right edge lets the caller place whatever follows the chevron.
    return box.right();
}

void PullDownButton::paintFocus(QPainter &painter, const QRectF &shape, qreal radius) const
{
    if (!hasFocus())
        return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    // Insetting by half the 1.5-point pen keeps the whole outline within `shape`.
    painter.drawRoundedRect(shape.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    painter.restore();
}
