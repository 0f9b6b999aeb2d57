/*
 * Converts one conversation to and from the chats file's JSON form. of copies the persisted fields
 * of a live AgentConversation, and toJson writes them with absent optionals left out. fromJson
 * reads them back and turns any DecodingError from the JsonFields and UuidText helpers into
 * nullopt. The two local helpers decode the optional usage and checkpoints keys with the lenience
 * the header describes.
 */
#include "core/agent/SavedChat.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "core/agent/AgentConversation.h"
#include "core/agent/UuidText.h"
#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"

namespace {

// Missing and null both mean no usage. Any other value must decode, or JsonFields::fail reports
// the key together with what was expected.
std::optional<AgentTurnUsage> optionalUsage(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    std::optional<AgentTurnUsage> usage = AgentTurnUsage::fromJson(value);
    if (!usage)
        JsonFields::fail(key, u"a usage report");
    return usage;
}

// Checkpoints are decoded one at a time: an element that TurnCheckpoint::fromJson rejects is
// skipped, so an array of three with one bad element yields two.
std::optional<QList<TurnCheckpoint>> optionalCheckpoints(const QJsonObject &object)
{
    const std::optional<QJsonArray> array = JsonFields::optionalArray(object, u"checkpoints");
    if (!array)
        return std::nullopt;
    QList<TurnCheckpoint> checkpoints;
    for (const QJsonValue &element : *array) {
        if (std::optional<TurnCheckpoint> checkpoint = TurnCheckpoint::fromJson(element))
            checkpoints.append(std::move(*checkpoint));
    }
    return checkpoints;
}

} // namespace

// Checkpoints are not copied here and stay nullopt.
SavedChat SavedChat::of(const AgentConversation &conversation)
{
    SavedChat chat;
    chat.id = conversation.id();
    chat.title = conversation.customTitle();
    chat.generatedTitle = conversation.generatedTitle();
    chat.messages = conversation.messages();
    chat.layout = conversation.conversationLayout();
    chat.usage = conversation.lastUsage();
    return chat;
}

// Example: [assistant greeting, user, assistant ""] keeps only [user]. The greeting comes before
// the first user message, and the last reply trims to empty. With no user message, find_if returns
// cend and the result is empty.
QList<AgentMessage> SavedChat::restorableMessages() const
{
    const auto firstUser = std::find_if(messages.cbegin(), messages.cend(),
                                        [](const AgentMessage &m) { return m.isUser(); });
    QList<AgentMessage> kept(firstUser, messages.cend());
    if (!kept.isEmpty() && kept.last().isAssistant() && kept.last().text.trimmed().isEmpty())
        kept.removeLast();
    return kept;
}

QJsonObject SavedChat::toJson() const
{
    QJsonObject object;
    if (id)
        object.insert(u"id"_qs, UuidText::toString(*id));
    if (title)
        object.insert(u"title"_qs, *title);
    if (generatedTitle)
        object.insert(u"generatedTitle"_qs, *generatedTitle);
    QJsonArray encoded;
    for (const AgentMessage &message : messages)
        encoded.append(message.toJson());
    // "messages" is written even when the list is empty, because fromJson requires the key.
    object.insert(u"messages"_qs, encoded);
    if (layout)
        object.insert(u"layout"_qs, QJsonArray::fromStringList(*layout));
    if (usage)
        object.insert(u"usage"_qs, usage->toJson());
    if (checkpoints) {
        QJsonArray encodedCheckpoints;
        for (const TurnCheckpoint &checkpoint : *checkpoints)
            encodedCheckpoints.append(checkpoint.toJson());
        object.insert(u"checkpoints"_qs, encodedCheckpoints);
    }
    return object;
}

std::optional<SavedChat> SavedChat::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // All fields are decoded in one try, so a DecodingError anywhere discards the partly built
    // chat.
    try {
        SavedChat chat;
        chat.id = UuidText::optional(object, u"id");
        chat.title = JsonFields::optionalString(object, u"title");
        chat.generatedTitle = JsonFields::optionalString(object, u"generatedTitle");
        chat.messages = JsonFields::decodeEach<AgentMessage>(
            JsonFields::requireArray(object, u"messages"), u"messages", &AgentMessage::fromJson);
        chat.layout = JsonFields::optionalStrings(object, u"layout");
        chat.usage = optionalUsage(object, u"usage");
        chat.checkpoints = optionalCheckpoints(object);
        return chat;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}
