#pragma once

#include <optional>

#include <QStringView>

#include "core/transcript/TranscriptColour.h"

class QFont;
class QTextBlockFormat;
class QTextCharFormat;
class QTextCursor;
class QTextFrame;
class QTextFrameFormat;

// Cursor steps shared by the renderer's pieces. The cursor always rests in an empty block that
// the next piece fills: a piece formats it, writes into it and ends it with a line break.
namespace TextPieces {

// Gives the resting block the paragraph format and the format of its line break.
void beginBlock(QTextCursor &cursor, const QTextBlockFormat &block,
                const QTextCharFormat &lineBreak);
// Ends the block; the cursor rests in a fresh, unformatted block after it.
void endBlock(QTextCursor &cursor);
// Drops the resting block when it can join the block above, so a frame or table inserted next
// starts right after that block's text instead of after an empty line.
void makeRoomForFrame(QTextCursor &cursor);
// Whether makeRoomForFrame would join the resting block to the block above.
bool canJoinBlockAbove(const QTextCursor &cursor);
// Opens a frame where the cursor rests, with no empty line before it when the resting block
// can join the block above; the cursor moves into the frame.
QTextFrame *openFrame(QTextCursor &cursor, const QTextFrameFormat &format);
// Moves the cursor to the unformatted resting block after `frame`.
void leaveFrame(QTextCursor &cursor, QTextFrame *frame);
// `text` with emphasis, strong emphasis, code spans (one point smaller, monospaced, on the
// inline-code fill) and links (link colour) read from its markup; `allText`, when given,
// colours every run, links included.
void appendInline(QTextCursor &cursor, QStringView text, const QFont &font,
                  std::optional<TranscriptColour> allText = std::nullopt);

} // namespace TextPieces
