#pragma once

#include <QColor>

#include "core/agent/SliceColour.h"

class QPalette;

// The shade of a slice colour for the palette in force: the dark palette takes the brighter
// variant of each, so the bar keeps its contrast on a dark window.
namespace SliceColours {

QColor shade(SliceColour colour, const QPalette &palette);

} // namespace SliceColours
