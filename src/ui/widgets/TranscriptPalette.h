#pragma once

#include <QColor>

#include "core/transcript/TranscriptColour.h"

class QPalette;

// Resolves the transcript's colour roles against the palette being drawn with.
namespace TranscriptPalette {

// A palette counts as dark when its window colour is darker than mid grey.
bool isDark(const QPalette &palette);
QColor resolve(TranscriptColour colour, const QPalette &palette);

} // namespace TranscriptPalette
