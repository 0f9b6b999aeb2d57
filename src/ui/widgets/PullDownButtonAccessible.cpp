/*
 * Registers a factory that gives each PullDownButton this interface, which lists a show-menu
 * action while the button is enabled.
 */
#include "ui/widgets/PullDownButtonAccessible.h"

#include <QMetaObject>

#include "ui/widgets/PullDownButton.h"

namespace {

QAccessibleInterface *pullDownButtonFactory(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<PullDownButton *>(object))
        return new PullDownButtonAccessible(button);
    // Null for any other object, so this factory claims nothing else.
    return nullptr;
}

} // namespace

PullDownButtonAccessible::PullDownButtonAccessible(PullDownButton *button)
    : QAccessibleWidget(button, QAccessible::ButtonMenu)
{
}

void PullDownButtonAccessible::install()
{
    // A function-local static runs its initializer once, so repeated calls register the factory
    // only the first time.
    static const bool installed = [] {
        QAccessible::installFactory(pullDownButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QStringList PullDownButtonAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled())
        names.prepend(showMenuAction());
    return names;
}

void PullDownButtonAccessible::doAction(const QString &actionName)
{
    if (actionName != showMenuAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // The queued call lets doAction return before showMenu enters the menu's own event loop.
    if (auto *button = qobject_cast<PullDownButton *>(widget()); button && button->isEnabled())
        QMetaObject::invokeMethod(button, &PullDownButton::showMenu, Qt::QueuedConnection);
}
