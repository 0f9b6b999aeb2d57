#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One file of a project's recovery journal: the unsaved text of one path, with what it was
// written against. On disk it is one line of compact JSON (everything but the text) followed by
// the text itself as UTF-8, so a person can read a kept entry in any text editor.
struct RecoveryEntry {
    QString path;
    QString text;
    // The clone's HEAD commit when the entry was written; empty for a clone without commits.
    QString head;
    QDateTime written;
    // SHA-1 (hex) of the clone's file when the entry was written; absent when there was none.
    std::optional<QByteArray> diskSha1;

    // A file name that is safe for any path: the hex SHA-1 of the path, then ".txt".
    static QString fileName(const QString &path);
    static QByteArray sha1Of(const QByteArray &bytes);

    QByteArray encode() const;
    // Nothing for bytes without a header line naming a path and a time.
    static std::optional<RecoveryEntry> decode(const QByteArray &bytes);

    bool operator==(const RecoveryEntry &) const = default;
};
