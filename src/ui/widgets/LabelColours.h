#pragma once

#include <QColor>

class QPalette;

// The label colours of the panes, read from the palette in force when painting so they follow
// light and dark: secondary text, tertiary glyphs, and the faint quaternary fills and outlines.
namespace LabelColours {

QColor secondary(const QPalette &palette);
QColor tertiary(const QPalette &palette);
QColor quaternary(const QPalette &palette);
// `colour` with its alpha multiplied by `opacity`.
QColor faded(QColor colour, qreal opacity);

} // namespace LabelColours
