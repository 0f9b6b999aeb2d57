/*
 * Renders transcript markdown into a QTextDocument through a cursor that always rests in an empty
 * block. MarkdownText::blocks splits text into blocks; render hands each one to a builder that
 * works with TextPieces, and code blocks and tables go into frames. replyPart replaces stored "·
 * Thought" notes with foldable headers whose links carry thoughtURL. restingPoint, removeFrom,
 * removeBetween and rejoin cut rendered pieces out again while keeping the formats of the blocks
 * around them, so a part can be rendered again in place.
 */
#include "core/transcript/TranscriptRenderer.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "core/agent/AgentMessage.h"
#include "core/agent/MarkdownText.h"
#include "core/transcript/TextPieces.h"
#include "core/transcript/TranscriptProperty.h"
#include "core/transcript/TranscriptStyle.h"
#include "core/transcript/UserBubble.h"

using namespace Qt::StringLiterals;
using MarkdownText::Block;
using TextPieces::appendInline;
using TextPieces::beginBlock;
using TextPieces::endBlock;
using TranscriptStyle::systemFont;
using TranscriptStyle::text;

namespace {

// mid(2) in replyPart drops the dot and the space, so a note "· Thought …" becomes the header
// label "Thought …".
constexpr QStringView ThoughtMarker = u"\u00B7 Thought ";

// Top and bottom paragraph margins, in points.
QTextBlockFormat spacing(qreal before, qreal after)
{
    QTextBlockFormat format;
    format.setTopMargin(before);
    format.setBottomMargin(after);
    return format;
}

void paragraph(QTextCursor &cursor, QStringView body)
{
    // The line break gets the body font as well, so the block's height follows the body size.
    beginBlock(cursor, spacing(0, 6), text(TranscriptStyle::bodyFont(*cursor.document())));
    appendInline(cursor, body, TranscriptStyle::bodyFont(*cursor.document()));
    endBlock(cursor);
}

void heading(QTextCursor &cursor, int level, QStringView body)
{
    // Levels 1 and 2 are bold at 15; level 3 and deeper are demibold at 13.
    const QFont font = level <= 2 ? systemFont(*cursor.document(), 15, QFont::Bold)
                                  : systemFont(*cursor.document(), 13, QFont::DemiBold);
    beginBlock(cursor, spacing(8, 5), text(font));
    appendInline(cursor, body, font);
    endBlock(cursor);
}

// Wrapped lines of an item line up under its text; the first line starts at the margin.
void list(QTextCursor &cursor, const QList<MarkdownText::ListItem> &items)
{
    QTextBlockFormat format = spacing(0, 3);
    format.setLeftMargin(16);
    // A left margin of 16 with a text indent of −16 puts the first line at 0 and every wrapped
    // line at 16.
    format.setTextIndent(-16);
    const QFont &font = TranscriptStyle::bodyFont(*cursor.document());
    for (const MarkdownText::ListItem &item : items) {
        beginBlock(cursor, format, text(font));
        // The marker is secondary-coloured text of its own; only the body is read as markdown.
        cursor.insertText(item.marker + u"  "_s, text(font, TranscriptColour::SecondaryLabel));
        appendInline(cursor, item.body, font);
        endBlock(cursor);
    }
}

void code(QTextCursor &cursor, const QString &body)
{
    // With the resting block joined to the block above, no empty line appears before the frame.
    QTextFrame *frame = TextPieces::openFrame(
        cursor, TranscriptStyle::roundedBlock(TranscriptColour::CodeBlockFill));
    const QTextCharFormat format = text(TranscriptStyle::codeFont(*cursor.document()));
    beginBlock(cursor, QTextBlockFormat(), format);
    // The body goes in as one insertion; its newlines become blocks inside the frame with the same
    // formats.
    cursor.insertText(body, format);
    // leaveFrame already leaves the cursor in a resting block, so no endBlock follows.
    TextPieces::leaveFrame(cursor, frame);
}

void note(QTextCursor &cursor, const QString &body)
{
    const QTextCharFormat format =
        text(systemFont(*cursor.document(), 12), TranscriptColour::SecondaryLabel);
    beginBlock(cursor, spacing(0, 6), format);
    cursor.insertText(body, format);
    endBlock(cursor);
}

void table(QTextCursor &cursor, const QList<QStringList> &rows)
{
    // Width is that of the widest row; shorter rows get empty cells because value(c) returns an
    // empty string past their end.
    qsizetype width = 0;
    for (const QStringList &row : rows)
        width = std::max(width, row.size());
    // With no rows, or only empty rows, nothing is inserted and the resting block is left as it
    // was.
    if (rows.isEmpty() || width == 0)
        return;
    const TranscriptStyle::TableFormats formats =
        TranscriptStyle::tableFormats(int(rows.size()), int(width));
    TextPieces::makeRoomForFrame(cursor);
    QTextTable *textTable = cursor.insertTable(int(rows.size()), int(width), formats.table);
    for (int r = 0; r < rows.size(); ++r) {
        const QFont font =
            systemFont(*cursor.document(), 12, r == 0 ? QFont::DemiBold : QFont::Normal);
        for (int c = 0; c < width; ++c) {
            QTextTableCell cell = textTable->cellAt(r, c);
            QTextCursor inCell = cell.firstCursorPosition();
            beginBlock(inCell, QTextBlockFormat(), text(font));
            appendInline(inCell, rows[r].value(c), font);
            // Last, as a cell keeps its format in its first block's char format: the font stays
            // there too, so an empty cell is as tall as its neighbours.
            QTextTableCellFormat cellFormat = formats.cells[r][c];
            cellFormat.merge(text(font));
            cell.setFormat(cellFormat);
        }
    }
    // A QTextTable is a QTextFrame, so the cursor leaves it like any frame.
    TextPieces::leaveFrame(cursor, textTable);
    // A 6-point empty line under the table gives it a small gap before the next piece; endBlock
    // then leaves a fresh resting block.
    beginBlock(cursor, QTextBlockFormat(), text(systemFont(*cursor.document(), 6)));
    endBlock(cursor);
}

void render(QTextCursor &cursor, const Block &block)
{
    switch (block.kind) {
    case Block::Kind::Paragraph:
        return paragraph(cursor, block.text);
    case Block::Kind::Heading:
        return heading(cursor, block.level, block.body);
    case Block::Kind::List:
        return list(cursor, block.items);
    case Block::Kind::Code:
        return code(cursor, block.text);
    case Block::Kind::Note:
        return note(cursor, block.text);
    case Block::Kind::Table:
        return table(cursor, block.rows);
    }
}

} // namespace

void TranscriptRenderer::messageGap(QTextCursor &cursor)
{
    // An empty 8-point line with 2 points below it, placed before every message.
    beginBlock(cursor, spacing(0, 2), text(systemFont(*cursor.document(), 8)));
    endBlock(cursor);
}

// Every "· Thought …" note counts, so a block's index stays stable even when an earlier
// thought was not stored; only a stored, non-empty thought replaces its note with a header.
int TranscriptRenderer::replyPart(QTextCursor &cursor, const AgentMessage &message,
                                  QStringView part, int firstThought,
                                  const QSet<QString> &expandedThoughts)
{
    int thoughtIndex = firstThought;
    for (const Block &block : MarkdownText::blocks(part)) {
        // Other blocks, including notes without the marker, are rendered as they are.
        if (block.kind != Block::Kind::Note || !block.text.startsWith(ThoughtMarker)) {
            render(cursor, block);
            continue;
        }
        const int index = thoughtIndex++;
        // value() gives an empty string for an index past the stored thoughts. Example: if only
        // index 1 is stored, note 0 stays a note and note 1 becomes a header.
        const QString thought = message.thoughts ? message.thoughts->value(index) : QString();
        if (thought.isEmpty()) {
            render(cursor, block);
            continue;
        }
        const bool expanded =
            expandedThoughts.contains(TranscriptRenderer::thoughtKey(message.id, index));
        TranscriptRenderer::thoughtHeader(
            cursor, block.text.mid(2), TranscriptRenderer::thoughtURL(message.id, index), expanded);
        if (expanded)
            TranscriptRenderer::reasoningText(cursor, thought);
    }
    // Returns the next index, so a later part of the same message can pass it as `firstThought`
    // and keep counting.
    return thoughtIndex;
}

void TranscriptRenderer::message(QTextCursor &cursor, const AgentMessage &message, bool editable,
                                 const QSet<QString> &expandedThoughts)
{
    messageGap(cursor);
    // User messages go into a bubble; a reply renders its whole text as one part, with thought
    // indexes starting at 0.
    if (message.isUser())
        UserBubble::append(cursor, message, editable);
    else
        replyPart(cursor, message, message.text, 0, expandedThoughts);
}

RestingPoint TranscriptRenderer::restingPoint(const QTextCursor &cursor)
{
    // Taken before the next piece is written, because writing a frame could remove the resting
    // block.
    return {cursor.position(), TextPieces::canJoinBlockAbove(cursor)};
}

// A joined frame starts where the resting block's separator was, so the cut goes one position
// earlier and the separator is put back; the block above keeps its formats, which a removal
// across blocks would replace by those of the last one.
void TranscriptRenderer::removeFrom(QTextCursor &cursor, const RestingPoint &point)
{
    // Example: the resting block starts at 120 and a frame joined it, so the separator at 119 is
    // gone and the cut starts at 119. At 119 the cursor is still in the block above, so its
    // formats are read here.
    cursor.setPosition(point.joinsAbove ? point.position - 1 : point.position);
    const QTextBlockFormat aboveBlock = cursor.blockFormat();
    const QTextCharFormat aboveLineBreak = cursor.blockCharFormat();
    // Removes everything from that point to the end of the document.
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (point.joinsAbove) {
        cursor.setBlockFormat(aboveBlock);
        cursor.setBlockCharFormat(aboveLineBreak);
        // Puts back the separator the frame took, leaving an empty resting block at the original
        // position.
        endBlock(cursor);
        return;
    }
    // Without a join, the cursor is in the old resting block, now the last one, and it is reset to
    // unformatted.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.setCharFormat(QTextCharFormat());
}

// The block at `to` is the first of a later piece; a removal across blocks would give the
// merged block the formats of its last part, and an insertion would give the new block the
// given ones, so both are put back by hand.
void TranscriptRenderer::removeBetween(QTextCursor &cursor, const RestingPoint &from, int to)
{
    // The later block's formats are read before the removal changes them. Only `from.position` is
    // used here; `joinsAbove` is not read.
    cursor.setPosition(to);
    const QTextBlockFormat laterBlock = cursor.blockFormat();
    const QTextCharFormat laterLineBreak = cursor.blockCharFormat();
    cursor.setPosition(from.position);
    // When `to` equals the resting position nothing is removed; only the new block is inserted.
    if (to > from.position) {
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.insertBlock(laterBlock, laterLineBreak);
    // Back to the block before the inserted one, which becomes the empty, unformatted resting
    // block.
    cursor.movePosition(QTextCursor::PreviousBlock);
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.setCharFormat(QTextCharFormat());
}

// Deletes the character at the cursor, which is the separator when the cursor stands at the end of
// a block. The merged block then gets the next block's formats, so the later piece keeps its look.
void TranscriptRenderer::rejoin(QTextCursor &cursor)
{
    QTextCursor later(cursor);
    later.movePosition(QTextCursor::NextBlock);
    const QTextBlockFormat laterBlock = later.blockFormat();
    const QTextCharFormat laterLineBreak = later.blockCharFormat();
    cursor.deleteChar();
    cursor.setBlockFormat(laterBlock);
    cursor.setBlockCharFormat(laterLineBreak);
}

void TranscriptRenderer::document(QTextCursor &cursor, QStringView markdown)
{
    for (const Block &block : MarkdownText::blocks(markdown))
        render(cursor, block);
}

std::unique_ptr<QTextDocument> TranscriptRenderer::document(QStringView markdown)
{
    // A new standalone document; the caller owns it through the unique_ptr.
    auto rendered = std::make_unique<QTextDocument>();
    QTextCursor cursor(rendered.get());
    document(cursor, markdown);
    return rendered;
}

void TranscriptRenderer::liveTail(QTextCursor &cursor, const std::optional<QString> &activity,
                                  const std::optional<QString> &reasoning, bool thinkingCollapsed)
{
    // Reasoning takes precedence over activity: the activity line shows only while there is no
    // reasoning.
    if (reasoning) {
        thinkingHeader(cursor, thinkingCollapsed);
        if (!thinkingCollapsed)
            reasoningText(cursor, *reasoning);
    } else if (activity) {
        activityLine(cursor, *activity);
    }
}

void TranscriptRenderer::thoughtHeader(QTextCursor &cursor, const QString &label,
                                       const QString &url, bool expanded)
{
    const QFont font = systemFont(*cursor.document(), 12);
    QTextCharFormat lineBreak = text(font);
    // The header property is set on the line break too, so the whole header line carries it.
    lineBreak.setProperty(TranscriptProperty::ThoughtHeader, true);
    beginBlock(cursor, spacing(4, 6), lineBreak);

    // The caret is drawn clear and marked with ThoughtCaret, so ThoughtCaret::at can find it on
    // hover. The caret and the label link to the same address, so a click on either folds, and
    // OwnLink marks both as the renderer's own links.
    QTextCharFormat caret = text(font, TranscriptColour::Clear);
    caret.setAnchor(true);
    caret.setAnchorHref(url);
    caret.setProperty(TranscriptProperty::ThoughtHeader, true);
    caret.setProperty(TranscriptProperty::ThoughtCaret, true);
    caret.setProperty(TranscriptProperty::OwnLink, true);
    // The caret points down when expanded and right when collapsed.
    cursor.insertText(expanded ? u"\u25BE "_s : u"\u25B8 "_s, caret);

    QTextCharFormat labelFormat = text(font, TranscriptColour::SecondaryLabel);
    labelFormat.setAnchor(true);
    labelFormat.setAnchorHref(url);
    labelFormat.setProperty(TranscriptProperty::ThoughtHeader, true);
    labelFormat.setProperty(TranscriptProperty::OwnLink, true);
    cursor.insertText(label, labelFormat);
    endBlock(cursor);
}

void TranscriptRenderer::thinkingHeader(QTextCursor &cursor, bool collapsed)
{
    // The live header links to the live address and is expanded unless collapsed.
    thoughtHeader(cursor, u"Thinking"_s, liveThinkingURL(), !collapsed);
}

void TranscriptRenderer::reasoningText(QTextCursor &cursor, QStringView reasoning)
{
    const QFont font = systemFont(*cursor.document(), 12);
    // Each line becomes its own block, so an empty line becomes an empty block. `allText` keeps
    // every run secondary-coloured, links included.
    for (const QStringView line : reasoning.split(u'\n')) {
        beginBlock(cursor, spacing(0, 3), text(font, TranscriptColour::SecondaryLabel));
        appendInline(cursor, line, font, TranscriptColour::SecondaryLabel);
        endBlock(cursor);
    }
}

QString TranscriptRenderer::emptyConversationText()
{
    return u"No messages yet."_s;
}

void TranscriptRenderer::emptyConversation(QTextCursor &cursor)
{
    const QTextCharFormat format =
        text(TranscriptStyle::bodyFont(*cursor.document()), TranscriptColour::SecondaryLabel);
    // Centred, with 16 points above it.
    QTextBlockFormat paragraph = spacing(16, 6);
    paragraph.setAlignment(Qt::AlignHCenter);
    beginBlock(cursor, paragraph, format);
    cursor.insertText(emptyConversationText(), format);
    endBlock(cursor);
}

void TranscriptRenderer::activityLine(QTextCursor &cursor, const QString &activity)
{
    const QTextCharFormat format =
        text(systemFont(*cursor.document(), 12), TranscriptColour::SecondaryLabel);
    beginBlock(cursor, spacing(4, 3), format);
    // Activity text is inserted as plain text; it is not read as markdown.
    cursor.insertText(activity, format);
    endBlock(cursor);
}
