#pragma once

class QPainter;
class QPalette;
class QTextDocument;

// Paints what the transcript's frames and table cells carry as colour roles: the rounded fills
// of user bubbles and code blocks, and the fills of table header cells. Colours come from the
// palette being drawn with, so an appearance switch needs no new render.
namespace TranscriptFills {

// `painter` is in document coordinates.
void paint(QPainter &painter, const QTextDocument &document, const QPalette &palette);

} // namespace TranscriptFills
