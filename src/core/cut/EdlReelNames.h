#pragma once

#include <QStringList>

// Reel names for shot ids: upper-case letters, digits and "_", at most 8 characters, unique in
// the list and never "BL" or "AX" (the black and auxiliary sources). A clash keeps the name's
// start and ends it in a number.
namespace EdlReelNames {

inline constexpr qsizetype MaxLength = 8;

QStringList forShots(const QStringList &shotIds);

} // namespace EdlReelNames
