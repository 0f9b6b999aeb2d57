/*
 * Records a role, a press flag and a selected flag as dynamic properties on widgets, and installs
 * a factory that reads them back when Qt asks for a widget's accessible interface. A recorded role
 * wins; otherwise splitter handles, line frames and plain top-level widgets get a fitting role,
 * and the rest is left to Qt.
 */
#include "ui/widgets/AccessibleRole.h"

#include <QFrame>
#include <QWidget>

#include "ui/widgets/RoleAccessible.h"

namespace {

constexpr char roleProperty[] = "slateboxAccessibleRole";
constexpr char pressProperty[] = "slateboxAccessiblePress";
constexpr char selectedProperty[] = "slateboxAccessibleSelected";

bool isLine(const QWidget *widget)
{
    const auto *frame = qobject_cast<const QFrame *>(widget);
    // Only horizontal and vertical lines; a boxed or panel frame is left to Qt.
    return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

// Qt offers each class name of the object's chain in turn, most derived first; an answer for an
// earlier name wins, and a factory installed later is asked before Qt's own.
QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    const QVariant role = widget->property(roleProperty);
    // Checked before the class name, so a recorded role is used at whichever name of the chain Qt
    // offers first.
    if (role.isValid())
        return new RoleAccessible(widget, QAccessible::Role(role.toInt()),
                                  widget->property(pressProperty).toBool());
    if (className == QLatin1String("QSplitterHandle"))
        return new QAccessibleWidget(widget, QAccessible::Separator);
    if (className == QLatin1String("QFrame") && isLine(widget))
        return new QAccessibleWidget(widget, QAccessible::Separator);
    if (className == QLatin1String("QWidget") && widget->windowType() == Qt::Window)
        return new QAccessibleWidget(widget, QAccessible::Window);
    // Null lets Qt go on to the next class name or factory.
    return nullptr;
}

} // namespace

namespace AccessibleRole {

void set(QWidget *widget, QAccessible::Role role, Action action)
{
    widget->setProperty(roleProperty, int(role));
    widget->setProperty(pressProperty, action == Action::Press);
}

void setSelected(QWidget *widget, bool selected)
{
    const QVariant before = widget->property(selectedProperty);
    // An unchanged state returns here and sends no event; the first call always stores, even for
    // false.
    if (before.isValid() && before.toBool() == selected)
        return;
    widget->setProperty(selectedProperty, selected);
    if (!QAccessible::isActive())
        return;
    // Only the selected flag is marked, as the part of the state that changed.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

bool isSelected(const QWidget *widget)
{
    // A widget never given the property reads as not selected.
    return widget->property(selectedProperty).toBool();
}

void installFactory()
{
    QAccessible::installFactory(accessibleFor);
}

} // namespace AccessibleRole
