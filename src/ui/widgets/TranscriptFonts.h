#pragma once

class QFont;
class QTextDocument;

// The platform's fonts for rendered transcripts and markdown: its general font for text, its
// fixed font for code. Stored on a document before anything is rendered into it.
namespace TranscriptFonts {

// The platform's fonts, with a 13-point body.
void applyTo(QTextDocument &document);
// Text in `windowFont`, with the body at its size, as the rest of the window; code in the
// platform's fixed font.
void applyTo(QTextDocument &document, const QFont &windowFont);

} // namespace TranscriptFonts
