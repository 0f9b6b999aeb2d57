/*
 * Builds the fonts and formats that the transcript renderer applies. Fonts come from the typefaces
 * stored on the target document and are scaled to its body size. Colours are written as
 * TranscriptColour role numbers in TranscriptProperty slots, and the view resolves them. Table
 * formats are built per size and kept in a process-wide cache keyed by that size.
 */
#include "core/transcript/TranscriptStyle.h"

#include <QCache>

#include "core/transcript/TranscriptProperty.h"
#include "core/transcript/TranscriptTypefaces.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal RoundedPadding = 8;
constexpr qreal RoundedRadius = 8;
constexpr qreal CellPadding = 6;
constexpr qreal CellBorder = 1;
constexpr int TableCacheSize = 64;

// Every cell gets its own format so callers can index [row][column], and only row 0 carries the
// code-block fill as its header. With zero rows the cell list stays empty, but the table still
// gets its column count.
TranscriptStyle::TableFormats buildTableFormats(int rows, int columns)
{
    TranscriptStyle::TableFormats formats;
    formats.table.setColumns(columns);
    formats.table.setBorderCollapse(true);
    formats.table.setBorder(CellBorder);
    formats.table.setCellSpacing(0);
    formats.table.setCellPadding(0);
    // Stored as a role number for the view to resolve, like every colour in this file.
    formats.table.setProperty(TranscriptProperty::CellBorder, int(TranscriptColour::Separator));
    for (int row = 0; row < rows; ++row) {
        QList<QTextTableCellFormat> cells;
        for (int column = 0; column < columns; ++column) {
            QTextTableCellFormat cell;
            cell.setBorder(CellBorder);
            cell.setPadding(CellPadding);
            cell.setProperty(TranscriptProperty::CellBorder, int(TranscriptColour::Separator));
            if (row == 0)
                cell.setProperty(TranscriptProperty::CellFill,
                                 int(TranscriptColour::CodeBlockFill));
            cells.append(cell);
        }
        formats.cells.append(cells);
    }
    return formats;
}

} // namespace

QFont TranscriptStyle::systemFont(const QTextDocument &document, qreal points, QFont::Weight weight)
{
    const TranscriptTypefaces typefaces = TranscriptTypefaces::of(document);
    QFont font = typefaces.text;
    // scaled keeps the 13-point design proportions: with a 15-point body, a request for 11 points
    // gives 11 × 15 / 13 ≈ 12.7.
    font.setPointSizeF(typefaces.scaled(points));
    font.setWeight(weight);
    return font;
}

QFont TranscriptStyle::bodyFont(const QTextDocument &document)
{
    return systemFont(document, 13);
}

QFont TranscriptStyle::monospacedFont(const QTextDocument &document, qreal points)
{
    const TranscriptTypefaces typefaces = TranscriptTypefaces::of(document);
    QFont font = typefaces.fixed;
    font.setPointSizeF(typefaces.scaled(points));
    return font;
}

QFont TranscriptStyle::codeFont(const QTextDocument &document)
{
    return monospacedFont(document, 12);
}

QTextCharFormat TranscriptStyle::text(const QFont &font, TranscriptColour colour)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setProperty(TranscriptProperty::Foreground, int(colour));
    return format;
}

QTextFrameFormat TranscriptStyle::roundedBlock(TranscriptColour fill)
{
    QTextFrameFormat format;
    format.setPadding(RoundedPadding);
    format.setBorder(0);
    format.setMargin(0);
    format.setProperty(TranscriptProperty::RoundedFill, int(fill));
    format.setProperty(TranscriptProperty::CornerRadius, RoundedRadius);
    return format;
}

TranscriptStyle::TableFormats TranscriptStyle::tableFormats(int rows, int columns)
{
    static QCache<QString, TableFormats> cache(TableCacheSize);
    // A table with 3 rows and 2 columns uses the key "3x2".
    const QString key = QString::number(rows) + u'x' + QString::number(columns);
    if (const TableFormats *cached = cache.object(key))
        return *cached;
    TableFormats built = buildTableFormats(rows, columns);
    // The cache takes ownership of the heap copy and may evict it at any later insert. The caller
    // therefore gets the local value rather than the cached pointer.
    cache.insert(key, new TableFormats(built));
    return built;
}
