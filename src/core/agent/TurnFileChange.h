#pragma once

#include <optional>

#include <QString>

#include "core/agent/CheckpointState.h"

class QJsonObject;
class QJsonValue;

// One change an agent turn made to one file: the file just before it and just after it.
struct TurnFileChange {
    QString path;
    CheckpointState before;
    CheckpointState after;

    qsizetype size() const { return before.size() + after.size(); }

    // "path", and "before"/"after" unless the file was absent then.
    QJsonObject toJson() const;
    static std::optional<TurnFileChange> fromJson(const QJsonValue &value);

    bool operator==(const TurnFileChange &) const = default;
};
