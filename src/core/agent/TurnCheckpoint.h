#pragma once

#include <optional>

#include <QList>
#include <QStringList>
#include <QUuid>

#include "core/agent/TurnFileChange.h"

class QJsonObject;
class QJsonValue;

// What one agent turn did to the project's files, kept so the turn can be undone and redone:
// every change in the order it was made, named by the turn's reply. Only the files the turn
// touched are in it, so undoing it touches nothing else.
struct TurnCheckpoint {
    QUuid reply;
    QList<TurnFileChange> changes;
    bool undone = false;

    // The touched paths, each once, in the order the turn first touched them.
    QStringList paths() const;
    // The changes to one path, in order.
    QList<TurnFileChange> changesTo(const QString &path) const;
    // The characters it holds.
    qsizetype size() const;
    // The blobs it names.
    QStringList blobs() const;

    // "reply", "changes" and "undone" (written only when true).
    QJsonObject toJson() const;
    static std::optional<TurnCheckpoint> fromJson(const QJsonValue &value);

    bool operator==(const TurnCheckpoint &) const = default;
};
