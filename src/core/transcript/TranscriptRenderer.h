#pragma once

#include <memory>
#include <optional>

#include <QSet>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include "core/transcript/RestingPoint.h"
#include "core/transcript/ThoughtTarget.h"

class QTextCursor;
class QTextDocument;
struct AgentMessage;

// Turns conversation messages and markdown into rich text. Every piece is appended at a cursor
// that sits in an empty block and leaves the cursor in a fresh empty block, so pieces can be
// appended one after another, and the text from any piece to the end can be replaced alone.
// Colours are stored as TranscriptColour roles (TranscriptProperty) for the view to resolve.
namespace TranscriptRenderer {

// One message: a gap, then either the user's text in a rounded bubble (literal, with image
// thumbnails above it and an "Edit" link below when `editable`), or the assistant's reply as
// markdown with its finished reasoning blocks as foldable header lines.
void message(QTextCursor &cursor, const AgentMessage &message, bool editable,
             const QSet<QString> &expandedThoughts);
// The gap that opens every message.
void messageGap(QTextCursor &cursor);
// A part of an assistant reply's text, numbering its reasoning blocks from `firstThought`;
// returns the number after its last one. Parts cut at MarkdownText::settledLength points render
// one after another exactly as the whole reply, so a streamed reply is rendered again only from
// its last settled point.
int replyPart(QTextCursor &cursor, const AgentMessage &message, QStringView part, int firstThought,
              const QSet<QString> &expandedThoughts);
// Where the cursor rests now, between two pieces.
RestingPoint restingPoint(const QTextCursor &cursor);
// Removes everything rendered after `point` and leaves the cursor resting there again, ready
// for the next piece, as if nothing had followed.
void removeFrom(QTextCursor &cursor, const RestingPoint &point);
// Removes the pieces rendered from `from` up to `to`, where a later piece (one that opens with
// a plain block, as a message's gap does) begins; `to` may equal `from.position` to insert
// without removing. The cursor rests at `from`, ready for new pieces, with the later pieces kept
// after it; `rejoin` must follow the new pieces. Text before `from` and after `to` is not
// touched, so the layout and any selection there stay.
void removeBetween(QTextCursor &cursor, const RestingPoint &from, int to);
// After pieces were appended at a removeBetween point: joins the pieces that followed to them, as
// if everything had been rendered in one go. The cursor is then where those later pieces begin.
void rejoin(QTextCursor &cursor);
// A whole markdown document, block after block (no message gap, no reasoning headers).
void document(QTextCursor &cursor, QStringView markdown);
std::unique_ptr<QTextDocument> document(QStringView markdown);

// Below the last message: the live reasoning under a "Thinking" header (only the header when
// folded), or else the activity line, or else nothing.
void liveTail(QTextCursor &cursor, const std::optional<QString> &activity,
              const std::optional<QString> &reasoning, bool thinkingCollapsed);

// The pieces of the live tail.
void thoughtHeader(QTextCursor &cursor, const QString &label, const QString &url, bool expanded);
void thinkingHeader(QTextCursor &cursor, bool collapsed);
void reasoningText(QTextCursor &cursor, QStringView text);
void activityLine(QTextCursor &cursor, const QString &text);
// What a conversation without messages shows instead.
void emptyConversation(QTextCursor &cursor);
QString emptyConversationText();

// The transcript's own links are kept as text, spelling the id as the conversation does (upper
// case, UuidText): QUrl lower-cases a host.
// "slatebox-edit://<UUID>", and back.
QString editURL(const QUuid &messageId);
std::optional<QUuid> editTarget(const QUrl &url);
// The fold key of a finished reasoning block ("<UUID>#<index>").
QString thoughtKey(const QUuid &messageId, int index);
// "slatebox-thought://<UUID>/<index>" for a finished block; "slatebox-thought://live" for the
// live reasoning.
QString thoughtURL(const QUuid &messageId, int index);
QString liveThinkingURL();
std::optional<ThoughtTarget> thoughtTarget(const QUrl &url);

} // namespace TranscriptRenderer
