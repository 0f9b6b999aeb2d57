#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

// One pass over one clone: the canonical root that every link must stay inside, and one read
// buffer and decoder reused for every file.
class CloneReader {
public:
    // What a folder listing of a clone names: a file, a folder, or something left out.
    enum class EntryKind { File, Folder, Skip };

    struct Entry {
        QByteArray name; // valid UTF-8, never hidden
        QString displayedName;
        EntryKind kind = EntryKind::Skip;
        QByteArray target; // what to open: the entry itself, or a link's resolved target
    };

    // One file as read: its text, or only its size when it is over the limit for text held in
    // memory.
    struct FileText {
        QString text;
        std::optional<qint64> tooLargeSize;
    };

    // The canonical form of `path` (links and ".." resolved), or nothing when it does not exist.
    static std::optional<QByteArray> canonicalPath(const QByteArray &path);

    explicit CloneReader(const QString &root);

    bool isUsable() const { return !m_canonicalRoot.isEmpty(); }

    // A reader of the same clone with a buffer and decoder of its own, for another thread.
    std::unique_ptr<CloneReader> forked() const { return std::make_unique<CloneReader>(m_root); }

    // Inside the clone and outside its repository: `.git` holds names, e-mail addresses and
    // every version of every file, so a link into it counts as leading outside. Letter case is
    // ignored, as ClonePath does, so no spelling of the name reaches it.
    bool isInside(const QByteArray &canonical) const;

    // `dir` below the root with its links resolved, or nothing when it is missing or leads
    // outside the clone. Folders are checked one component at a time, so the usual case of
    // plain folders costs one lstat each and realpath runs only where a link or ".." is met.
    std::optional<QByteArray> resolveDir(const QString &dir) const;

    // The non-hidden entries of a folder, sorted by name bytes (UTF-8 byte order is code-point
    // order), each with its kind from the listing; links are resolved here.
    std::vector<Entry> list(const QByteArray &dirPath);

    // Reads and decodes one file whose path holds no link; nothing when unreadable or not UTF-8.
    // The file is read and checked one buffer at a time and reading stops at the first sequence
    // that is not UTF-8, so a video or a PDF without a binary extension costs one buffer, not
    // its size in memory several times over. A file over the limit is not read at all.
    std::optional<FileText> readText(const QByteArray &path);

    // `path` relative to the root, read only when it resolves to a file inside the clone.
    std::optional<FileText> readRelative(const QString &path);

    std::optional<QByteArray> resolvedDirInside(const QByteArray &path) const;

    bool containsLinkTarget(const QByteArray &path) const;

private:
    QString decode(QByteArrayView bytes) { return m_decoder.decode(bytes); }

    // Whether the first buffer of the file is UTF-8: a file too large to read is listed only
    // when it looks like text, as media without a binary extension is left out.
    bool startsAsText(int fd);

    // `size` is the file's size as it was opened (0 when unknown).
    std::optional<QString> readUtf8(int fd, qint64 size);

    // False at the first sequence that is not UTF-8. The decoder keeps no state between calls,
    // so `bytes` must not end inside a character unless the file ends there (then it is an error).
    bool appendDecoded(QString &text, QByteArrayView bytes);

    // The length of `bytes` without a last character that continues past its end; bytes that
    // are not UTF-8 are left to the decoder to report.
    static qsizetype wholeCharactersLength(QByteArrayView bytes);

    bool isInsideRepository(const QByteArray &canonical) const;

    // Plain files and folders come straight from the listing. A link counts only when it
    // resolves inside the clone, and only to a file: following folder links could loop.
    EntryKind kindOf(QByteArray &path, unsigned char type) const;

    QString m_root;
    QByteArray m_rootPath;
    QByteArray m_canonicalRoot; // empty when the root cannot be resolved
    QByteArray m_buffer;
    QStringDecoder m_decoder;
};
