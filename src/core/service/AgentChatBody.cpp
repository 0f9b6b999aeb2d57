/*
 * Converts an agent chat request body to and from JSON. Writing puts optional members in only when
 * they are set. Reading nests record decoders (body, then messages and context, then images, tool
 * calls, files and diff commits), each reading required fields through JsonFields.
 * decodedOrNothing wraps them, so any mismatch at any depth yields no record at all rather than a
 * partial one.
 */
#include "core/service/AgentChatBody.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"

namespace {

template<typename T, typename Encode>
QJsonArray arrayOf(const QList<T> &items, Encode encode)
{
    QJsonArray array;
    for (const T &item : items)
        array.append(encode(item));
    return array;
}

// `value` as an object; anything else is the wrong shape for an element of `key`.
QJsonObject objectIn(const QJsonValue &value, QStringView key)
{
    // A number or string inside an array of records fails here, naming the array's key.
    if (!value.isObject())
        JsonFields::fail(key, u"an array of objects");
    return value.toObject();
}

// Each element of `array` (the value of `key`) through `decode`, which throws DecodingError for
// one that does not fit.
template<typename T, typename Decode>
QList<T> recordsOf(const QJsonArray &array, QStringView key, Decode decode)
{
    QList<T> items;
    // Reserving by the array's size avoids regrowing while every element is appended.
    items.reserve(array.size());
    for (const QJsonValue &element : array)
        items.append(decode(objectIn(element, key)));
    return items;
}

// An optional array of records: absent or null is nothing, anything but an array of T fails.
template<typename T, typename Decode>
std::optional<QList<T>> optionalRecords(const QJsonObject &object, QStringView key, Decode decode)
{
    const std::optional<QJsonArray> array = JsonFields::optionalArray(object, key);
    // Absent or null gives nothing, but an empty array gives an empty list, so toJson writes "[]"
    // back and the two stay distinct.
    if (!array)
        return std::nullopt;
    return recordsOf<T>(*array, key, decode);
}

AgentChatBody::MessageImage imageOf(const QJsonObject &object)
{
    // Reading into locals first fixes the checking order, so with several fields missing the
    // failure names the first.
    QString mediaType = JsonFields::requireString(object, u"mediaType");
    return {std::move(mediaType), JsonFields::requireString(object, u"dataBase64")};
}

AgentChatBody::MessageToolCall toolCallOf(const QJsonObject &object)
{
    QString name = JsonFields::requireString(object, u"name");
    QString args = JsonFields::requireString(object, u"args");
    return {std::move(name), std::move(args), JsonFields::requireString(object, u"result")};
}

AgentChatBody::File fileOf(const QJsonObject &object)
{
    QString path = JsonFields::requireString(object, u"path");
    return {std::move(path), JsonFields::requireString(object, u"contents")};
}

DiffFile diffFileOf(const QJsonObject &object)
{
    QString path = JsonFields::requireString(object, u"path");
    // Counts are read as 64-bit integers.
    const qint64 added = JsonFields::requireInteger(object, u"added");
    return DiffFile{std::move(path), added, JsonFields::requireInteger(object, u"removed")};
}

DiffCommit diffCommitOf(const QJsonObject &object)
{
    QString when = JsonFields::requireString(object, u"when");
    QString message = JsonFields::requireString(object, u"message");
    // Unlike a message's lists, a commit's files array is required; "[]" is accepted as no files.
    return DiffCommit{
        std::move(when), std::move(message),
        recordsOf<DiffFile>(JsonFields::requireArray(object, u"files"), u"files", diffFileOf)};
}

AgentChatBody::Message messageOf(const QJsonObject &object)
{
    AgentChatBody::Message message;
    message.role = JsonFields::requireString(object, u"role");
    message.content = JsonFields::requireString(object, u"content");
    // Images, tool calls and thoughts are each optional; a present one must still be well formed,
    // or the whole message fails.
    message.images = optionalRecords<AgentChatBody::MessageImage>(object, u"images", imageOf);
    message.toolCalls =
        optionalRecords<AgentChatBody::MessageToolCall>(object, u"toolCalls", toolCallOf);
    message.thoughts = JsonFields::optionalStrings(object, u"thoughts");
    return message;
}

AgentChatBody::Context contextOf(const QJsonObject &object)
{
    AgentChatBody::Context context;
    context.title = JsonFields::requireString(object, u"title");
    context.type = JsonFields::requireString(object, u"type");
    context.org = JsonFields::optionalString(object, u"org");
    context.slug = JsonFields::optionalString(object, u"slug");
    // Files are required even when there are none, while the diff history and layout below may be
    // left out.
    context.files = recordsOf<AgentChatBody::File>(JsonFields::requireArray(object, u"files"),
                                                   u"files", fileOf);
    context.activeFile = JsonFields::optionalString(object, u"activeFile");
    context.diffHistory = optionalRecords<DiffCommit>(object, u"diffHistory", diffCommitOf);
    context.projectLayout = JsonFields::optionalStrings(object, u"projectLayout");
    return context;
}

// A record of the body's shape through `decode`, or nothing when any part does not fit.
template<typename Decode>
auto decodedOrNothing(const QJsonValue &value, Decode decode)
    -> std::optional<decltype(decode(QJsonObject()))>
{
    // A non-object gives nothing without throwing.
    if (!value.isObject())
        return std::nullopt;
    try {
        return decode(value.toObject());
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace

QJsonObject AgentChatBody::Message::toJson() const
{
    QJsonObject object{{u"role"_qs, role}, {u"content"_qs, content}};
    // An empty but present list is written as "[]", matching what fromJson reads back.
    if (images)
        object.insert(u"images", arrayOf(*images, [](const MessageImage &image) {
                          return QJsonObject{{u"mediaType"_qs, image.mediaType},
                                             {u"dataBase64"_qs, image.dataBase64}};
                      }));
    if (toolCalls)
        object.insert(u"toolCalls", arrayOf(*toolCalls, [](const MessageToolCall &call) {
                          return QJsonObject{{u"name"_qs, call.name},
                                             {u"args"_qs, call.args},
                                             {u"result"_qs, call.result}};
                      }));
    if (thoughts)
        object.insert(u"thoughts", QJsonArray::fromStringList(*thoughts));
    return object;
}

std::optional<AgentChatBody::Message> AgentChatBody::Message::fromJson(const QJsonValue &value)
{
    return decodedOrNothing(value, messageOf);
}

QJsonObject AgentChatBody::Context::toJson() const
{
    QJsonObject object{{u"title"_qs, title}, {u"type"_qs, type}};
    if (org)
        object.insert(u"org", *org);
    if (slug)
        object.insert(u"slug", *slug);
    // Files are always written, because reading requires them.
    object.insert(u"files", arrayOf(files, [](const File &file) {
                      return QJsonObject{{u"path"_qs, file.path}, {u"contents"_qs, file.contents}};
                  }));
    if (activeFile)
        object.insert(u"activeFile", *activeFile);
    if (diffHistory)
        object.insert(u"diffHistory", arrayOf(*diffHistory, [](const DiffCommit &commit) {
                          // Each commit writes itself, through the same shape diffCommitOf reads.
                          return commit.toJson();
                      }));
    if (projectLayout)
        object.insert(u"projectLayout", QJsonArray::fromStringList(*projectLayout));
    return object;
}

std::optional<AgentChatBody::Context> AgentChatBody::Context::fromJson(const QJsonValue &value)
{
    return decodedOrNothing(value, contextOf);
}

QJsonObject AgentChatBody::toJson() const
{
    // Every key here is required by fromJson.
    return QJsonObject{
        {u"model"_qs, model},
        {u"mode"_qs, mode},
        {u"messages"_qs, arrayOf(messages, [](const Message &m) { return m.toJson(); })},
        {u"context"_qs, context.toJson()}};
}

std::optional<AgentChatBody> AgentChatBody::fromJson(const QJsonValue &value)
{
    // One malformed message or a malformed context fails the whole body.
    return decodedOrNothing(value, [](const QJsonObject &object) {
        QString model = JsonFields::requireString(object, u"model");
        QString mode = JsonFields::requireString(object, u"mode");
        QList<Message> messages = recordsOf<Message>(JsonFields::requireArray(object, u"messages"),
                                                     u"messages", messageOf);
        return AgentChatBody{std::move(model), std::move(mode), std::move(messages),
                             contextOf(JsonFields::requireObject(object, u"context"))};
    });
}
