/*
 * Hands whether the widget's window is active to EditorPaneRules::dimmedOpacity and returns what
 * it gives.
 */
#include "ui/widgets/InactiveWindowDimming.h"

#include <QWidget>

#include "core/editor/EditorPaneRules.h"

namespace InactiveWindowDimming {

qreal opacity(const QWidget &widget)
{
    return EditorPaneRules::dimmedOpacity(widget.isActiveWindow());
}

} // namespace InactiveWindowDimming
