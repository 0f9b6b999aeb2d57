#pragma once

#include <QColor>
#include <QIcon>

// A gear drawn in one colour, for desktops whose icon theme has no settings icon.
namespace GearIcon {

QIcon draw(const QColor &colour);

} // namespace GearIcon
