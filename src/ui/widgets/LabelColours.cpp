#include "ui/widgets/LabelColours.h"

#include <QPalette>

namespace {

// The window text at a fraction of its strength: over the window colour it reads as a lighter
// grey in light mode and a darker one in dark mode.
QColor textAt(const QPalette &palette, qreal alpha)
{
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

namespace LabelColours {

QColor secondary(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

QColor tertiary(const QPalette &palette)
{
    return textAt(palette, 0.3);
}

QColor quaternary(const QPalette &palette)
{
    return textAt(palette, 0.12);
}

QColor faded(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

} // namespace LabelColours
