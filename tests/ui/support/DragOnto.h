#pragma once

#include <QPoint>
#include <Qt>

class QMimeData;
class QWidget;

// Drags `data` over `target` and drops it there the way a drag session does: the drop comes only
// when the target took the drag in. Returns whether the drop was taken.
bool dragOnto(QWidget *target, QMimeData *data, Qt::DropAction action, QPoint at = QPoint(8, 8));
