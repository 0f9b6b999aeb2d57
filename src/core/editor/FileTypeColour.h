#pragma once

// The tint of a file-type glyph; the view resolves it against the palette in force.
enum class FileTypeColour { Purple, Indigo, Orange, Blue, Gray, Teal, Secondary };
