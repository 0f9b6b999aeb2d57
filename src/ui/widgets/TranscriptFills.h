#pragma once

class QPainter;
class QPalette;
class QRectF;
class QTextDocument;

// Paints what the transcript's frames and table cells carry as colour roles: the rounded fills
// of user bubbles and code blocks, and the fills of table header cells. Colours come from the
// palette being drawn with, so an appearance switch needs no new render.
namespace TranscriptFills {

// `painter` is in document coordinates; only frames that reach into `exposed` are painted.
void paint(QPainter &painter, const QTextDocument &document, const QRectF &exposed,
           const QPalette &palette);

} // namespace TranscriptFills
