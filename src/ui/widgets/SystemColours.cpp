/*
 * Derives label colours from the given palette. Secondary and accent are palette roles taken as
 * they are; tertiary and quaternary are the text colour with reduced alpha.
 */
#include "ui/widgets/SystemColours.h"

#include <QPalette>

namespace {

QColor textAt(const QPalette &palette, double alpha)
{
    QColor colour = palette.color(QPalette::Text);
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

QColor SystemColours::secondary(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

QColor SystemColours::tertiary(const QPalette &palette)
{
    return textAt(palette, 0.42);
}

QColor SystemColours::quaternary(const QPalette &palette, double opacity)
{
    // `opacity` scales the base alpha of 0.14; for example, 0.5 gives 0.07.
    return textAt(palette, 0.14 * opacity);
}

QColor SystemColours::accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}
