/*
 * Gives a widget an accessible role chosen by the caller and fills in what the base interface
 * leaves out for it: a name from a button's text, checked and selected states, and a press action
 * when constructed pressable.
 */
#include "ui/widgets/RoleAccessible.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QRegularExpression>

#include "ui/widgets/AccessibleRole.h"

using namespace Qt::StringLiterals;

RoleAccessible::RoleAccessible(QWidget *widget, QAccessible::Role role, bool pressable)
    : QAccessibleWidget(widget, role)
    , m_pressable(pressable)
{
}

QString RoleAccessible::text(QAccessible::Text t) const
{
    const QString text = QAccessibleWidget::text(t);
    const auto *button = qobject_cast<const QAbstractButton *>(widget());
    // Only an empty name of a button falls back to its text; the pattern turns "&Save" into "Save"
    // and "A && B" into "A & B".
    if (t != QAccessible::Name || !text.isEmpty() || !button)
        return text;
    // The mnemonic's marker is not spoken.
    return QString(button->text()).replace(QRegularExpression(u"&(.)"_s), u"\\1"_s);
}

QAccessible::State RoleAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget())) {
        state.checkable = button->isCheckable();
        state.checked = button->isChecked();
    }
    // Only page tabs are made selectable, with selection read from AccessibleRole::isSelected.
    if (role() == QAccessible::PageTab) {
        state.selectable = true;
        state.selected = AccessibleRole::isSelected(widget());
    }
    return state;
}

QStringList RoleAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (m_pressable && widget()->isEnabled())
        names.prepend(pressAction());
    return names;
}

void RoleAccessible::doAction(const QString &actionName)
{
    // Other actions, non-pressable widgets and disabled ones go to the base interface.
    if (actionName != pressAction() || !m_pressable || !widget()->isEnabled()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget())) {
        button->click();
        return;
    }
    // Our tabs and cards are worked from the keyboard with Return; Press takes the same path.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers synchronously, so the widget has handled both press and release before
    // doAction returns.
    QCoreApplication::sendEvent(widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget(), &release);
}
