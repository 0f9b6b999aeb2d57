#pragma once

class QTextCursor;
struct AgentMessage;

// A user message: its image thumbnails and literal text in one rounded bubble, then the "Edit"
// link when the message may be edited.
namespace UserBubble {

void append(QTextCursor &cursor, const AgentMessage &message, bool editable);

} // namespace UserBubble
