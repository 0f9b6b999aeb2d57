#pragma once

#include <QFont>
#include <QList>
#include <QTextCharFormat>
#include <QTextFrameFormat>
#include <QTextTableCellFormat>
#include <QTextTableFormat>

#include "core/transcript/TranscriptColour.h"

// The fonts and formats every render shares, made once on first use.
namespace TranscriptStyle {

// The system font at `points`.
QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal);
// System font, 13 points.
QFont bodyFont();
// Monospaced system font at `points`, regular weight.
QFont monospacedFont(qreal points);
// Monospaced, 12 points.
QFont codeFont();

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
