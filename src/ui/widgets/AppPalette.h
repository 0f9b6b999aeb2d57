#pragma once

#include <QPalette>

// The two palettes the application is drawn with, over the Fusion style. Colours that differ
// between them are read from the current palette when painted, so switching re-colours at once.
namespace AppPalette {

QPalette light();
QPalette dark();

// Whether `palette` reads as dark (its window colour is darker than its text).
bool isDark(const QPalette &palette);

} // namespace AppPalette
