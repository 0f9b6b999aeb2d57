/*
 * Stores a pair of typefaces on a document before rendering: either the platform's general and
 * fixed fonts, or the window font with the platform's fixed font.
 */
#include "ui/widgets/TranscriptFonts.h"

#include <QFontDatabase>

#include "core/transcript/TranscriptTypefaces.h"

void TranscriptFonts::applyTo(QTextDocument &document)
{
    const TranscriptTypefaces typefaces{QFontDatabase::systemFont(QFontDatabase::GeneralFont),
                                        QFontDatabase::systemFont(QFontDatabase::FixedFont)};
    typefaces.storeIn(document);
}

void TranscriptFonts::applyTo(QTextDocument &document, const QFont &windowFont)
{
    TranscriptTypefaces typefaces{windowFont, QFontDatabase::systemFont(QFontDatabase::FixedFont)};
    // pointSizeF is -1 for a font sized in pixels; in that case the body size keeps its default.
    if (windowFont.pointSizeF() > 0)
        typefaces.bodyPoints = windowFont.pointSizeF();
    typefaces.storeIn(document);
}
