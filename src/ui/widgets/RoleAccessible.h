#pragma once

#include <QAccessibleWidget>

// A widget's accessible interface with the role AccessibleRole::set gave it. A button keeps its
// text as its name and its checked state; with `pressable`, the Press action works the widget as
// the keyboard does.
class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget *widget, QAccessible::Role role, bool pressable);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    bool m_pressable;
};
