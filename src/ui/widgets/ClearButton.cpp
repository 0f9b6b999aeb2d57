#include "ui/widgets/ClearButton.h"

#include <QAction>
#include <QLineEdit>

namespace ClearButton {

void enable(QLineEdit *field)
{
    field->setClearButtonEnabled(true);
    // Qt's clear action has kept this object name since it was introduced; its button takes the
    // action's text as its name (and tooltip) and shows only the icon.
    if (auto *clear = field->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setText(QLineEdit::tr("Clear"));
}

} // namespace ClearButton
