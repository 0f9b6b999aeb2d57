#pragma once

#include <QFont>
#include <QList>
#include <QTextCharFormat>
#include <QTextFrameFormat>
#include <QTextTableCellFormat>
#include <QTextTableFormat>

#include "core/transcript/TranscriptColour.h"

class QTextDocument;

// The type scale and formats every render shares. Fonts are the typefaces of the document
// rendered into (TranscriptTypefaces) at the render's sizes and weights. Sizes are given for a
// 13-point body and scaled to the document's body size.
namespace TranscriptStyle {

// The text typeface at `points`.
QFont systemFont(const QTextDocument &document, qreal points, QFont::Weight weight = QFont::Normal);
// The text typeface, 13 points.
QFont bodyFont(const QTextDocument &document);
// The fixed typeface at `points`, regular weight.
QFont monospacedFont(const QTextDocument &document, qreal points);
// The fixed typeface, 12 points.
QFont codeFont(const QTextDocument &document);

// Text in `font` and the colour role.
QTextCharFormat text(const QFont &font, TranscriptColour colour = TranscriptColour::Label);

// A one-cell rounded box: 8 points of padding on every side, no border, corner radius 8; the
// view paints the fill.
QTextFrameFormat roundedBlock(TranscriptColour fill);

// The formats of a table of one size: collapsed borders; every cell bordered by a 1-point
// separator line with 6 points of padding, the header row on the code-block fill.
struct TableFormats {
    QTextTableFormat table;
    QList<QList<QTextTableCellFormat>> cells; // [row][column]; empty for zero rows
};
// Shared per size ("<rows>x<columns>") in a cache the process may empty.
TableFormats tableFormats(int rows, int columns);

} // namespace TranscriptStyle
