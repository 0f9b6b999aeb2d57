#pragma once

#include <optional>

#include <QString>
#include <QUuid>

class QImage;
class QJsonObject;
class QJsonValue;

// An image attached to a user message or to a composer draft; the bytes travel inline so the
// saved chats need no side files.
struct ChatAttachment {
    QUuid id;
    // The file name shown on the chip.
    QString name;
    // MIME type, such as "image/png".
    QString mediaType;
    // The image bytes in standard Base64.
    QString dataBase64;

    // Keys "id", "name", "mediaType", "dataBase64"; the id as upper-case hex without braces.
    QJsonObject toJson() const;
    // All four keys are required; a missing or mistyped one gives nullopt.
    static std::optional<ChatAttachment> fromJson(const QJsonValue &value);

    // The longest side, in pixels, of an image sent to the agent.
    static constexpr int longEdge = 1568;
    // The image file at `path` as a JPEG attachment named after the file, with a new id; a file
    // that is not a readable image gives nullopt.
    static std::optional<ChatAttachment> load(const QString &path);
    // A pasted or dropped image as a JPEG attachment called `name`, with a new id.
    static std::optional<ChatAttachment> fromImage(const QImage &image, const QString &name);

    bool operator==(const ChatAttachment &) const = default;
};
