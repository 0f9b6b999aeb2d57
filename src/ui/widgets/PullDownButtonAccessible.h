#pragma once

#include <QAccessibleWidget>

class PullDownButton;

// What assistive tools see of a pull-down button. Qt's own tool-button interface offers
// "ShowMenu" for a menu that drops down at once but ignores it when asked, so a screen reader
// could never open the menu; this one opens it, after the request has been answered, since the
// menu runs a loop of its own.
class PullDownButtonAccessible final : public QAccessibleWidget {
public:
    explicit PullDownButtonAccessible(PullDownButton *button);

    // Makes Qt use this interface for every pull-down button; safe to call more than once.
    static void install();

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};
