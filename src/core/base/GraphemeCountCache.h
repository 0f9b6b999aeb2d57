#pragma once

#include <QHash>
#include <QString>

// Grapheme counts of texts that mostly stay the same between questions, such as the files of a
// project, remembered by a key (the file's path). A text counts as unchanged while it is the very
// string counted last: the cache holds a copy, so the shared buffer cannot change or be reused
// under it, and any edit of the text makes a new buffer. One thread at a time: a loader may
// count ahead on its worker and hand the cache over to the UI thread.
class GraphemeCountCache {
public:
    qsizetype count(const QString &key, const QString &text);
    // Whether `count` would answer from the cache.
    bool isCounted(const QString &key, const QString &text) const;

private:
    struct Entry {
        QString text;
        qsizetype count = 0;
    };

    // The entry of `key` if it counted this very `text`.
    const Entry *entryFor(const QString &key, const QString &text) const;

    QHash<QString, Entry> m_entries;
};
