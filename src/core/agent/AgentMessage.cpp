/*
 * Builds user and assistant chat messages and converts them to and from JSON objects. toJson
 * always writes id, role and text, and writes each optional list only when it is set. fromJson
 * reads the same keys back, so a list that was never set stays nullopt instead of becoming empty.
 * Decoding helpers report a bad field by throwing DecodingError, and fromJson catches it to turn
 * any failure into nullopt for the whole message.
 */
#include "core/agent/AgentMessage.h"

#include <utility>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "core/agent/UuidText.h"
#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"

namespace {

template<typename Record>
QJsonArray recordsToJson(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

// A missing or null key is no list; a list with one undecodable element fails.
template<typename Record>
std::optional<QList<Record>> optionalRecords(const QJsonObject &object, QStringView key)
{
    const std::optional<QJsonArray> array = JsonFields::optionalArray(object, key);
    if (!array)
        return std::nullopt;
    return JsonFields::decodeEach<Record>(*array, key, &Record::fromJson);
}

AgentMessage::Role requireRole(const QJsonObject &object, QStringView key)
{
    // Any string other than exactly "user" or "assistant" (case counts) goes to JsonFields::fail
    // under this key.
    const std::optional<AgentMessage::Role> role =
        AgentMessage::roleFromRaw(JsonFields::requireString(object, key));
    if (!role)
        JsonFields::fail(key, u"a role");
    return *role;
}

} // namespace

AgentMessage AgentMessage::user(QString text, std::optional<QList<ChatAttachment>> attachments)
{
    AgentMessage message;
    message.role = Role::User;
    message.text = std::move(text);
    message.attachments = std::move(attachments);
    return message;
}

AgentMessage AgentMessage::assistant(QString text)
{
    AgentMessage message;
    message.role = Role::Assistant;
    message.text = std::move(text);
    return message;
}

QString AgentMessage::roleRawValue(Role role)
{
    // Every role that is not User is written as "assistant".
    return role == Role::User ? u"user"_qs : u"assistant"_qs;
}

std::optional<AgentMessage::Role> AgentMessage::roleFromRaw(QStringView raw)
{
    if (raw == u"user")
        return Role::User;
    if (raw == u"assistant")
        return Role::Assistant;
    return std::nullopt;
}

QJsonObject AgentMessage::toJson() const
{
    QJsonObject object{
        {u"id"_qs, UuidText::toString(id)}, {u"role"_qs, roleRawValue(role)}, {u"text"_qs, text}};
    // An empty list is still written as []; only nullopt drops the key.
    if (attachments)
        object.insert(u"attachments", recordsToJson(*attachments));
    if (thoughts)
        object.insert(u"thoughts", QJsonArray::fromStringList(*thoughts));
    if (toolCalls)
        object.insert(u"toolCalls", recordsToJson(*toolCalls));
    return object;
}

std::optional<AgentMessage> AgentMessage::fromJson(const QJsonValue &value)
{
    // A non-object, such as an array or a string, gives nullopt without throwing.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    try {
        AgentMessage message;
        message.id = UuidText::require(object, u"id");
        message.role = requireRole(object, u"role");
        message.text = JsonFields::requireString(object, u"text");
        message.attachments = optionalRecords<ChatAttachment>(object, u"attachments");
        message.thoughts = JsonFields::optionalStrings(object, u"thoughts");
        message.toolCalls = optionalRecords<AgentToolCall>(object, u"toolCalls");
        return message;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}
