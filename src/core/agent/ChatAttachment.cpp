/*
 * Turns image files and in-memory images into JPEG attachments carried as Base64 text, and
 * converts attachments to and from JSON. load decodes the file within BoundedImage's limit and
 * passes the image to fromImage. fromImage encodes it through jpegData, capped at longEdge, and
 * gives it a new id.
 */
#include "core/agent/ChatAttachment.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>

#include "core/agent/BoundedImage.h"
#include "core/agent/JpegData.h"
#include "core/agent/UuidText.h"
#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"

QJsonObject ChatAttachment::toJson() const
{
    return QJsonObject{{u"id"_qs, UuidText::toString(id)},
                       {u"name"_qs, name},
                       {u"mediaType"_qs, mediaType},
                       {u"dataBase64"_qs, dataBase64}};
}

std::optional<ChatAttachment> ChatAttachment::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    try {
        return ChatAttachment{UuidText::require(object, u"id"),
                              JsonFields::requireString(object, u"name"),
                              JsonFields::requireString(object, u"mediaType"),
                              JsonFields::requireString(object, u"dataBase64")};
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

std::optional<ChatAttachment> ChatAttachment::load(const QString &path)
{
    // A phone photo is stored sideways with an orientation tag; the agent should see it upright.
    // Decoded no larger than it is sent, and not at all past the limit for one image.
    const BoundedImage::Decoded decoded =
        BoundedImage::readFile(path, QSize(longEdge, longEdge), true);
    // A refused or unreadable file leaves a null image, which is still handed to fromImage;
    // whether that yields nullopt rests on jpegData.
    return fromImage(decoded.image, QFileInfo(path).fileName());
}

std::optional<ChatAttachment> ChatAttachment::fromImage(const QImage &image, const QString &name)
{
    const std::optional<QByteArray> jpeg = jpegData(image, longEdge);
    if (!jpeg)
        return std::nullopt;
    // The media type is image/jpeg whatever the file's own format was; Base64 output is plain
    // ASCII, so Latin-1 reads it unchanged.
    return ChatAttachment{QUuid::createUuid(), name, u"image/jpeg"_qs,
                          QString::fromLatin1(jpeg->toBase64())};
}
