/*
 * Serialises one file change, leaving out any state whose toJson returns nothing.
 */
#include "core/agent/TurnFileChange.h"

#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::StringLiterals;

QJsonObject TurnFileChange::toJson() const
{
    QJsonObject object{{u"path"_s, path}};
    if (const auto encoded = before.toJson())
        object.insert(u"before"_s, *encoded);
    if (const auto encoded = after.toJson())
        object.insert(u"after"_s, *encoded);
    return object;
}

std::optional<TurnFileChange> TurnFileChange::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue path = object.value(u"path");
    // Absent before or after keys reach CheckpointState::fromJson as undefined values. The change
    // is rejected only when that returns nullopt or the path is not a non-empty string.
    const auto before = CheckpointState::fromJson(object.value(u"before"));
    const auto after = CheckpointState::fromJson(object.value(u"after"));
    if (!path.isString() || path.toString().isEmpty() || !before || !after)
        return std::nullopt;
    return TurnFileChange{path.toString(), *before, *after};
}
