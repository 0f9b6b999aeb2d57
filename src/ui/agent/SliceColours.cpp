/*
 * Maps each slice colour to a fixed RGB value, choosing between two variants by whether AppPalette
 * judges the palette dark, so the same colour and palette always give the same shade.
 */
#include "ui/agent/SliceColours.h"

#include <QPalette>

#include "ui/widgets/AppPalette.h"

namespace SliceColours {

QColor shade(SliceColour colour, const QPalette &palette)
{
    const bool dark = AppPalette::isDark(palette);
    switch (colour) {
    case SliceColour::SystemGrey:
        return dark ? QColor(152, 152, 157) : QColor(142, 142, 147);
    case SliceColour::Purple:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case SliceColour::Pink:
        return dark ? QColor(255, 55, 95) : QColor(255, 45, 85);
    case SliceColour::Orange:
        return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    case SliceColour::Teal:
        return dark ? QColor(64, 200, 224) : QColor(48, 176, 199);
    case SliceColour::Blue:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    }
    // Reached only for a value the switch does not name; it yields an invalid QColor.
    return {};
}

} // namespace SliceColours
