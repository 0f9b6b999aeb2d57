/*
 * Queries and serialises one turn's record of file changes. The query methods walk changes in
 * order, and paths and blobs remove duplicates by linear search while keeping first-seen order.
 * fromJson rejects the whole checkpoint on a bad reply, a changes value that is not an array, an
 * undone that is not a boolean, or any change that fails to decode.
 */
#include "core/agent/TurnCheckpoint.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "core/agent/UuidText.h"

using namespace Qt::StringLiterals;

QStringList TurnCheckpoint::paths() const
{
    QStringList paths;
    for (const TurnFileChange &change : changes) {
        if (!paths.contains(change.path))
            paths.append(change.path);
    }
    return paths;
}

QList<TurnFileChange> TurnCheckpoint::changesTo(const QString &path) const
{
    QList<TurnFileChange> found;
    for (const TurnFileChange &change : changes) {
        if (change.path == path)
            found.append(change);
    }
    return found;
}

qsizetype TurnCheckpoint::size() const
{
    qsizetype total = 0;
    for (const TurnFileChange &change : changes)
        total += change.size();
    return total;
}

QStringList TurnCheckpoint::blobs() const
{
    QStringList names;
    for (const TurnFileChange &change : changes) {
        // Both states of each change are checked, before then after. Only blob states contribute,
        // and a name shared by several changes is listed once.
        for (const CheckpointState *state : {&change.before, &change.after}) {
            if (state->isBlob() && !names.contains(state->value))
                names.append(state->value);
        }
    }
    return names;
}

QJsonObject TurnCheckpoint::toJson() const
{
    QJsonArray encoded;
    for (const TurnFileChange &change : changes)
        encoded.append(change.toJson());
    QJsonObject object{{u"reply"_s, UuidText::toString(reply)}, {u"changes"_s, encoded}};
    if (undone)
        object.insert(u"undone"_s, true);
    return object;
}

std::optional<TurnCheckpoint> TurnCheckpoint::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // A missing or non-string reply becomes an empty string here, which fromString rejects on
    // length.
    const std::optional<QUuid> reply = UuidText::fromString(object.value(u"reply").toString());
    const QJsonValue changes = object.value(u"changes");
    const QJsonValue undone = object.value(u"undone");
    if (!reply || !changes.isArray() || !(undone.isUndefined() || undone.isBool()))
        return std::nullopt;
    TurnCheckpoint checkpoint;
    checkpoint.reply = *reply;
    // A missing undone reads as false. toJson writes the key only when true, so the value survives
    // a round trip.
    checkpoint.undone = undone.toBool(false);
    for (const QJsonValue &element : changes.toArray()) {
        std::optional<TurnFileChange> change = TurnFileChange::fromJson(element);
        if (!change)
            return std::nullopt;
        checkpoint.changes.append(std::move(*change));
    }
    return checkpoint;
}
