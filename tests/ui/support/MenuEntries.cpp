/*
 * Both functions read the menu's own actions in order; entry skips separators, and checked
 * collects the text of every checked action.
 */
#include "ui/support/MenuEntries.h"

#include <QMenu>

QAction *MenuEntries::entry(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text && !action->isSeparator())
            return action;
    }
    return nullptr;
}

QStringList MenuEntries::checked(const QMenu &menu)
{
    QStringList checked;
    for (const QAction *action : menu.actions()) {
        if (action->isChecked())
            checked << action->text();
    }
    return checked;
}
