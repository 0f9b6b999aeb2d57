/*
 * Paints the fills that the transcript's frames and table cells name as colour roles, in document
 * coordinates and under the text. paint saves the painter, turns on antialiasing and walks the
 * frame tree from the root. paintFrame skips child frames outside the exposed rectangle, sends
 * tables to paintCellFills and sends frames carrying a RoundedFill role to paintRoundedFill. Each
 * colour is resolved through TranscriptPalette against the palette given at paint time.
 */
#include "ui/widgets/TranscriptFills.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "core/transcript/TranscriptProperty.h"
#include "ui/widgets/TranscriptPalette.h"

namespace {

QColor roleColour(const QTextFormat &format, int property, const QPalette &palette)
{
    return TranscriptPalette::resolve(TranscriptColour(format.intProperty(property)), palette);
}

void paintRoundedFill(QPainter &painter, QTextFrame *frame, QAbstractTextDocumentLayout &layout,
                      const QPalette &palette)
{
    const QTextFrameFormat format = frame->frameFormat();
    const qreal radius = format.doubleProperty(TranscriptProperty::CornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roleColour(format, TranscriptProperty::RoundedFill, palette));
    painter.drawRoundedRect(layout.frameBoundingRect(frame), radius, radius);
}

// The layout gives no cell rectangles: a cell spans its blocks plus its padding, and a row is
// as tall as its tallest cell.
void paintCellFills(QPainter &painter, QTextTable *table, QAbstractTextDocumentLayout &layout,
                    const QPalette &palette)
{
    for (int row = 0; row < table->rows(); ++row) {
        QList<std::pair<QRectF, QColor>> fills;
        // Both edges start at the extremes so the first cell replaces them. They end as the
        // highest top and lowest bottom of every cell in the row, filled or not.
        qreal top = std::numeric_limits<qreal>::max();
        qreal bottom = std::numeric_limits<qreal>::lowest();
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            const QTextTableCellFormat format = cell.format().toTableCellFormat();
            QRectF area;
            for (auto it = cell.begin(); !it.atEnd(); ++it)
                area |= layout.blockBoundingRect(it.currentBlock());
            // The union of the cell's block rectangles covers only its text, so it is grown by the
            // cell's padding on each side.
            area.adjust(-format.leftPadding(), -format.topPadding(), format.rightPadding(),
                        format.bottomPadding());
            top = std::min(top, area.top());
            bottom = std::max(bottom, area.bottom());
            if (format.hasProperty(TranscriptProperty::CellFill))
                fills.append({area, roleColour(format, TranscriptProperty::CellFill, palette)});
        }
        // Fills are drawn only once the row's extent is known. Each covers its own column but the
        // full row height, so a short filled cell still reaches the row's bottom. Example: cells
        // spanning 10–30 and 10–50 give every fill 10–50.
        for (auto &[area, colour] : fills)
            painter.fillRect(QRectF(area.left(), top, area.width(), bottom - top), colour);
    }
}

void paintFrame(QPainter &painter, QTextFrame *frame, QAbstractTextDocumentLayout &layout,
                const QRectF &exposed, const QPalette &palette)
{
    // A long transcript holds a frame per bubble, code block and table: skip those off screen.
    if (frame->parentFrame() && !layout.frameBoundingRect(frame).intersects(exposed))
        return;
    // A table is checked first, so its cell fills are painted and a RoundedFill on the table frame
    // itself is not.
    if (auto *table = qobject_cast<QTextTable *>(frame))
        paintCellFills(painter, table, layout, palette);
    else if (frame->frameFormat().hasProperty(TranscriptProperty::RoundedFill))
        paintRoundedFill(painter, frame, layout, palette);
    // Children are painted after their parent, so a fill nested inside another lands on top of it.
    for (QTextFrame *child : frame->childFrames())
        paintFrame(painter, child, layout, exposed, palette);
}

} // namespace

void TranscriptFills::paint(QPainter &painter, const QTextDocument &document, const QRectF &exposed,
                            const QPalette &palette)
{
    // Saving and restoring keeps the pen, brush and antialiasing set below out of the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintFrame(painter, document.rootFrame(), *document.documentLayout(), exposed, palette);
    painter.restore();
}
