#pragma once

#include <QColor>

class QPalette;

// The label hierarchy of the desktop, from the palette being drawn with: the text colour at
// falling opacities, so every level reads on both the light and the dark palette.
namespace SystemColours {

QColor secondary(const QPalette &palette);
QColor tertiary(const QPalette &palette);
// The faintest level: outlines, and the fills of tabs and fields at a further opacity.
QColor quaternary(const QPalette &palette, double opacity = 1.0);
QColor accent(const QPalette &palette);

} // namespace SystemColours
