/*
 * Stores a checkpoint's state as text, as a blob name, or as absent, and maps it to and from JSON.
 * A present state is a one-key object, "text" or "blob"; absent has no JSON, and fromJson reads a
 * missing or null value back as absent.
 */
#include "core/agent/CheckpointState.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

std::optional<QJsonObject> CheckpointState::toJson() const
{
    switch (kind) {
    case Kind::Text:
        return QJsonObject{{u"text"_s, value}};
    case Kind::Blob:
        return QJsonObject{{u"blob"_s, value}};
    case Kind::Absent:
        break;
    }
    return std::nullopt;
}

std::optional<CheckpointState> CheckpointState::fromJson(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return absent();
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QJsonValue text = object.value(u"text");
    if (text.isString())
        return CheckpointState::text(text.toString());
    // A blob name becomes a file name in the checkpoint store: nothing but a hash gets there.
    static const QRegularExpression sha256(u"^[0-9a-f]{64}$"_s);
    const QJsonValue blob = object.value(u"blob");
    if (blob.isString() && sha256.match(blob.toString()).hasMatch())
        return CheckpointState::blob(blob.toString());
    return std::nullopt;
}
