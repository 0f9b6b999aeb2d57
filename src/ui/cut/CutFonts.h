#pragma once

#include <QFont>

// The cut view's small type, scaled from the application's font so it follows its size.
namespace CutFonts {

// Headers and card titles: ten points where the body text is thirteen.
QFont caption(QFont::Weight weight = QFont::Normal);
// Card details and badges, a little smaller still.
QFont secondCaption(QFont::Weight weight = QFont::Normal);
// `font` in the fixed-pitch face, for ids and figures that should line up.
QFont monospaced(QFont font);

} // namespace CutFonts
