#pragma once

class QTextDocument;

// The platform's fonts for rendered transcripts and markdown: its general font for text, its
// fixed font for code. Stored on a document before anything is rendered into it.
namespace TranscriptFonts {

void applyTo(QTextDocument &document);

} // namespace TranscriptFonts
