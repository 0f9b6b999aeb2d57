/*
 * Styles labels the caller owns, in place. The title grows from its current size, for example 10
 * pt to 14.5 pt, so calling styleTitle twice compounds the growth.
 */
#include "ui/widgets/StateText.h"

#include "ui/widgets/PlainLabel.h"

namespace StateText {

void styleTitle(PlainLabel *title)
{
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.45);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
}

void styleDescription(PlainLabel *description)
{
    description->setAlignment(Qt::AlignHCenter);
    description->setWordWrap(true);
    description->setForegroundRole(QPalette::PlaceholderText);
}

} // namespace StateText
