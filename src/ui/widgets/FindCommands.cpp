/*
 * Calls performTextFinderAction(int) on the focus widget by name; false when nothing has focus, it
 * lacks that slot, or the call fails.
 */
#include "ui/widgets/FindCommands.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

namespace FindCommands {

bool send(int action)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return false;
    if (target->metaObject()->indexOfMethod("performTextFinderAction(int)") < 0)
        return false;
    return QMetaObject::invokeMethod(target, "performTextFinderAction", Q_ARG(int, action));
}

} // namespace FindCommands
