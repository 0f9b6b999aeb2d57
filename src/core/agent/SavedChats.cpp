/*
 * Encodes the whole set of saved chats as one compact JSON document and decodes it back. decode
 * first tries the current layout of version, activeId and chats. If that fails, it reads the
 * object as one bare SavedChat and wraps it with SingleChatVersion, so a file holding a single
 * chat still loads.
 */
#include "core/agent/SavedChats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "core/agent/UuidText.h"
#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"

namespace {

// A DecodingError makes this whole layout fail. It can come from a missing version or chats key, a
// malformed activeId, or one chat that does not decode.
std::optional<SavedChats> currentLayout(const QJsonObject &object)
{
    try {
        SavedChats saved;
        saved.version = JsonFields::requireInteger(object, u"version");
        saved.activeId = UuidText::optional(object, u"activeId");
        saved.chats = JsonFields::decodeEach<SavedChat>(JsonFields::requireArray(object, u"chats"),
                                                        u"chats", &SavedChat::fromJson);
        return saved;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace

QByteArray SavedChats::encode() const
{
    QJsonObject object;
    object.insert(u"version"_qs, version);
    if (activeId)
        object.insert(u"activeId"_qs, UuidText::toString(*activeId));
    QJsonArray encoded;
    for (const SavedChat &chat : chats)
        encoded.append(chat.toJson());
    object.insert(u"chats"_qs, encoded);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SavedChats> SavedChats::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Invalid JSON or a top-level array ends decoding before either layout is tried.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (auto saved = currentLayout(object))
        return saved;
    auto single = SavedChat::fromJson(object);
    if (!single)
        return std::nullopt;
    SavedChats saved;
    saved.version = SingleChatVersion;
    saved.chats.append(std::move(*single));
    return saved;
}
