/*
 * Sends enter, move and drop synchronously to the target, stopping at the first event the target
 * does not accept, so a refused enter never reaches move or drop.
 */
#include "ui/support/DragOnto.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

bool dragOnto(QWidget *target, QMimeData *data, Qt::DropAction action, QPoint at)
{
    QDragEnterEvent enter(at, action, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, action, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), action, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}
