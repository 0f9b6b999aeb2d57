#pragma once

#include <QAccessible>

class QWidget;

// The roles a screen reader announces for widgets of our own, where Qt would call any plain
// QWidget a "filler": a tab, a card the keyboard opens, a segment of a picker. Qt asks the
// installed factory for each widget's accessible interface; the factory reads what `set`
// recorded on the widget. It also gives Qt's own unlabelled parts a role that says what they
// are: separator lines and splitter handles (Qt calls them a frame and "unknown") and top-level
// windows made from a plain QWidget.
namespace AccessibleRole {

enum class Action {
    None,
    // Press works the widget as Return does (a button is clicked), so a screen reader can work
    // what the keyboard can.
    Press,
};

// Call in the widget's constructor, before anything asks for its accessible interface; Qt
// makes and keeps it at the first accessibility event, such as setAccessibleName's.
void set(QWidget *widget, QAccessible::Role role, Action action = Action::None);

// For a widget `set` made one of several choices, such as a tab of a strip: whether it is the
// chosen one. Assistive tools hear the change as the "selected" state, as on Qt's own tab bar.
void setSelected(QWidget *widget, bool selected);
bool isSelected(const QWidget *widget);

// Once, after the QApplication exists and before the first window is shown.
void installFactory();

} // namespace AccessibleRole
