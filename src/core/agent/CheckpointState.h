#pragma once

#include <optional>

#include <QString>

class QJsonObject;
class QJsonValue;

// What a file was at one moment of an agent turn: not there, a text, or binary bytes named by
// their SHA-256 (the bytes themselves are kept apart, once per content).
struct CheckpointState {
    enum class Kind { Absent, Text, Blob };

    Kind kind = Kind::Absent;
    // The text, or the blob's SHA-256 in lower-case hex.
    QString value;

    static CheckpointState absent() { return {}; }
    static CheckpointState text(QString text) { return {Kind::Text, std::move(text)}; }
    static CheckpointState blob(QString sha256) { return {Kind::Blob, std::move(sha256)}; }

    bool isAbsent() const { return kind == Kind::Absent; }
    bool isText() const { return kind == Kind::Text; }
    bool isBlob() const { return kind == Kind::Blob; }
    // The characters a checkpoint holds for it (a blob's bytes are counted where they are kept).
    qsizetype size() const { return value.size(); }

    // {"text": …} or {"blob": …}; an absent file is no object at all.
    std::optional<QJsonObject> toJson() const;
    // Undefined or null: absent. Anything but one of the two objects is nullopt.
    static std::optional<CheckpointState> fromJson(const QJsonValue &value);

    bool operator==(const CheckpointState &) const = default;
};
