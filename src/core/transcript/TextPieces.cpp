/*
 * Holds the cursor steps every transcript piece uses, built around one rule: the cursor rests in
 * an empty block, and a piece formats it with beginBlock, writes into it, then ends it with
 * endBlock. Frames and tables come in through openFrame or makeRoomForFrame, and leaveFrame puts
 * the cursor back into an unformatted resting block after them. appendInline turns markdown runs
 * into character formats with runFormat. Colours are stored as TranscriptColour roles in custom
 * properties, not as colours.
 */
#include "core/transcript/TextPieces.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

#include "core/transcript/InlineMarkdown.h"
#include "core/transcript/TranscriptProperty.h"
#include "core/transcript/TranscriptStyle.h"
#include "core/transcript/TranscriptTypefaces.h"

namespace {

QTextCharFormat runFormat(const QTextDocument &document, const InlineMarkdown::Run &run,
                          const QFont &font, std::optional<TranscriptColour> allText)
{
    // Every run starts from the plain text format of `font`; the cases below add to it.
    QTextCharFormat format = TranscriptStyle::text(font);
    if (run.code) {
        // One design point smaller than the text around it, whatever the body size.
        const TranscriptTypefaces typefaces = TranscriptTypefaces::of(document);
        QFont code = typefaces.fixed;
        // The code font is one scaled design point below the surrounding font, so a code span
        // stays one step smaller at any body size.
        code.setPointSizeF(font.pointSizeF() - typefaces.scaled(1));
        format.setFont(code);
        format.setProperty(TranscriptProperty::Background, int(TranscriptColour::InlineCodeFill));
    } else if (run.strong || run.emphasis) {
        QFont styled = font;
        if (run.strong)
            styled.setBold(true);
        if (run.emphasis)
            styled.setItalic(true);
        format.setFont(styled);
    }
    if (!run.href.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(run.href);
        format.setProperty(TranscriptProperty::Foreground, int(TranscriptColour::Link));
    }
    // Set after the link colour, so `allText` also overrides the colour of links.
    if (allText)
        format.setProperty(TranscriptProperty::Foreground, int(*allText));
    return format;
}

} // namespace

// True only when the cursor stands in an empty block that has a block above it in the same frame.
// Right after a frame or table, the block above lies inside that frame, so the two are not joined.
bool TextPieces::canJoinBlockAbove(const QTextCursor &cursor)
{
    const QTextBlock block = cursor.block();
    const QTextBlock above = block.previous();
    if (!cursor.atBlockStart() || !cursor.atBlockEnd() || !above.isValid())
        return false;
    return QTextCursor(above).currentFrame() == cursor.currentFrame();
}

void TextPieces::beginBlock(QTextCursor &cursor, const QTextBlockFormat &block,
                            const QTextCharFormat &lineBreak)
{
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(lineBreak);
}

void TextPieces::endBlock(QTextCursor &cursor)
{
    // The new block gets default formats; the previous block keeps the ones beginBlock gave it.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

void TextPieces::makeRoomForFrame(QTextCursor &cursor)
{
    if (!canJoinBlockAbove(cursor))
        return;
    // Joining keeps the lower block's formats; the block above must keep its own.
    const QTextBlock above = cursor.block().previous();
    const QTextBlockFormat block = above.blockFormat();
    const QTextCharFormat lineBreak = above.charFormat();
    // Deleting the separator merges the resting block into the block above. The merged block takes
    // the lower block's formats, so the saved formats of the block above are put back.
    cursor.deletePreviousChar();
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(lineBreak);
}

QTextFrame *TextPieces::openFrame(QTextCursor &cursor, const QTextFrameFormat &format)
{
    makeRoomForFrame(cursor);
    return cursor.insertFrame(format);
}

void TextPieces::leaveFrame(QTextCursor &cursor, QTextFrame *frame)
{
    // The position after the frame's last position is the first position of the block after the
    // frame.
    cursor.setPosition(frame->lastPosition() + 1);
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    // Resetting the cursor's own character format too keeps the frame's text format from leaking
    // into the next piece.
    cursor.setCharFormat(QTextCharFormat());
}

void TextPieces::appendInline(QTextCursor &cursor, QStringView text, const QFont &font,
                              std::optional<TranscriptColour> allText)
{
    // Runs are inserted in order, each with a format built from its own flags.
    for (const InlineMarkdown::Run &run : InlineMarkdown::parse(text))
        cursor.insertText(run.text, runFormat(*cursor.document(), run, font, allText));
}
