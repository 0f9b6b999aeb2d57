/*
 * Decodes any bytes as saved chats and, for those that decode, checks that encoding reads back
 * equal and is a fixed point. checkRestore works out the expected kept messages itself from the
 * chat's message list. It then rebuilds an AgentConversation from them with the chat's layout and
 * usage, and requires its SavedChat to equal the original with only the id and messages adjusted.
 */
#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QUuid>

#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMessage.h"
#include "core/agent/SavedChat.h"
#include "core/agent/SavedChats.h"
#include "fuzz/FuzzSupport.h"

using FuzzSupport::require;

namespace {

// A restore keeps a chat from its first user message on, without a reply cut short before any
// text; what it keeps must then save back as read.
void checkRestore(const SavedChat &chat)
{
    const QList<AgentMessage> kept = chat.restorableMessages();
    const auto firstUser = std::find_if(chat.messages.cbegin(), chat.messages.cend(),
                                        [](const AgentMessage &m) { return m.isUser(); });
    // When no message is from the user, firstUser is the end, so this list is empty.
    const QList<AgentMessage> fromFirstUser(firstUser, chat.messages.cend());
    // A blank reply is an assistant message whose text is empty after trimming; only a last one is
    // dropped.
    const bool endsInBlankReply = !fromFirstUser.isEmpty() && fromFirstUser.last().isAssistant() &&
                                  fromFirstUser.last().text.trimmed().isEmpty();
    require(kept == fromFirstUser.first(fromFirstUser.size() - (endsInBlankReply ? 1 : 0)),
            "a restore keeps the messages from the first user one on, less a last blank reply");
    // With nothing kept, no conversation is built and the save-back check is skipped.
    if (kept.isEmpty())
        return;

    // A chat read without an id gets a fresh one, and the expectation takes the same id so the
    // comparison can hold.
    const QUuid id = chat.id.value_or(QUuid::createUuid());
    AgentConversation conversation(id, chat.title, chat.generatedTitle, kept);
    conversation.setConversationLayout(chat.layout);
    conversation.setLastUsage(chat.usage);
    SavedChat expected = chat;
    expected.id = id;
    expected.messages = kept;
    require(SavedChat::of(conversation) == expected, "a restored chat saves back as read");
}

} // namespace

namespace FuzzTargets {

int savedChats(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<SavedChats> saved = SavedChats::decode(bytes);
    if (!saved)
        return 0;
    const QByteArray encoded = saved->encode();
    const std::optional<SavedChats> again = SavedChats::decode(encoded);
    require(again.has_value(), "what was written decodes");
    require(*again == *saved, "decode(encode(chats)) == chats");
    require(again->encode() == encoded, "the written file is a fixed point");
    for (const SavedChat &chat : saved->chats)
        checkRestore(chat);
    return 0;
}

} // namespace FuzzTargets
