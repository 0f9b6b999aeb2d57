/*
 * Builds the cut view's fonts from a default QFont, so each size is a ratio of the application
 * font and follows it; the fixed-pitch face takes the size and weight of the font it is given.
 */
#include "ui/cut/CutFonts.h"

#include <QFontDatabase>

namespace {

// A default-constructed QFont carries the application font, so with a 13-point body a factor of
// 10/13 gives 10 points.
QFont scaled(double factor, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

} // namespace

namespace CutFonts {

QFont caption(QFont::Weight weight)
{
    return scaled(10.0 / 13.0, weight);
}

QFont secondCaption(QFont::Weight weight)
{
    return scaled(9.5 / 13.0, weight);
}

QFont monospaced(QFont font)
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(font.pointSizeF());
    fixed.setWeight(font.weight());
    return fixed;
}

} // namespace CutFonts
