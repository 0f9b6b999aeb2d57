/*
 * Reads a clone's folders and files for the project loader while keeping every path it resolves
 * below the canonical root and out of .git. The constructor resolves the root with realpath; when
 * that fails, the canonical root stays empty and resolveDir and readRelative return nothing. list
 * yields sorted entries whose kinds come from kindOf, which resolves links to files. readText
 * opens a file and decodes it through readUtf8 or startsAsText, then appendDecoded. These share
 * the one member buffer and stateless decoder and change them on every read, so one reader serves
 * one thread at a time and forked gives another thread its own.
 */
#include "core/project/CloneReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "core/base/InputLimits.h"

namespace {

// Deleter for the unique_ptr in list, so the DIR stream is closed on every return path.
struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

} // namespace

std::optional<QByteArray> CloneReader::canonicalPath(const QByteArray &path)
{
    // With a null buffer, realpath allocates the result with malloc, hence std::free as the
    // deleter. It returns null when any component is missing or cannot be searched.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.constData(), nullptr),
                                                         &std::free);
    if (!resolved)
        return std::nullopt;
    return QByteArray(resolved.get());
}

CloneReader::CloneReader(const QString &root)
    : m_root(root)
    , m_rootPath(QFile::encodeName(root))
    , m_decoder(QStringDecoder::Utf8,
                QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
{
    // On failure m_canonicalRoot stays empty, which makes isUsable false and turns resolveDir and
    // readRelative into no-ops.
    if (const auto canonical = canonicalPath(m_rootPath))
        m_canonicalRoot = *canonical;
    // One 256 KiB allocation per reader, reused by every readText. It is also the size of the
    // sample that startsAsText checks.
    m_buffer.resize(256 * 1024);
}

bool CloneReader::isInside(const QByteArray &canonical) const
{
    // A root of "/" contains everything. Otherwise the path must equal the root or continue it
    // with '/', so "/home/a/clone2" is not inside "/home/a/clone". at() stays in range because
    // equality is tested first, so a matching prefix is strictly longer.
    const bool inClone =
        m_canonicalRoot == "/" || canonical == m_canonicalRoot ||
        (canonical.startsWith(m_canonicalRoot) && canonical.at(m_canonicalRoot.size()) == '/');
    return inClone && !isInsideRepository(canonical);
}

std::optional<QByteArray> CloneReader::resolveDir(const QString &dir) const
{
    if (!isUsable())
        return std::nullopt;
    const QByteArray relative = QFile::encodeName(dir);
    // With a root of "/" the prefix is empty, so each step adds a single '/' rather than producing
    // "//x".
    QByteArray path = m_canonicalRoot == "/" ? QByteArray() : m_canonicalRoot;
    // Empty parts from leading, trailing or doubled slashes are skipped.
    for (const QByteArray &part : relative.split('/')) {
        if (part.isEmpty())
            continue;
        const QByteArray next = path + '/' + part;
        struct stat info;
        // lstat does not follow links, so a plain folder component stays below the canonical root
        // and costs one call. A ".", "..", link, missing part or non-folder sends the whole
        // original path to resolvedDirInside, which uses realpath and isInside.
        if (part == "." || part == ".." || ::lstat(next.constData(), &info) != 0 ||
            !S_ISDIR(info.st_mode))
            return resolvedDirInside(m_rootPath + '/' + relative);
        path = next;
    }
    // An empty path here means the root is "/" and no component was added.
    return path.isEmpty() ? QByteArray("/") : path;
}

std::vector<CloneReader::Entry> CloneReader::list(const QByteArray &dirPath)
{
    std::vector<Entry> entries;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(dirPath.constData()));
    if (!dir)
        return entries;
    while (const dirent *item = ::readdir(dir.get())) {
        // Skips hidden names along with "." and "..".
        if (item->d_name[0] == '.')
            continue;
        Entry entry;
        entry.name = QByteArray(item->d_name);
        // A name that is not UTF-8 cannot become a project path.
        entry.displayedName = decode(entry.name);
        // Reset so the next name is decoded from a clean state; the entry is dropped.
        if (m_decoder.hasError()) {
            m_decoder.resetState();
            continue;
        }
        entry.target = dirPath + '/' + entry.name;
        // kindOf may replace target with a link's resolved file path.
        entry.kind = kindOf(entry.target, item->d_type);
        if (entry.kind != EntryKind::Skip)
            entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return entries;
}

std::optional<CloneReader::FileText> CloneReader::readText(const QByteArray &path)
{
    // O_NOFOLLOW makes the open fail when the last component is a link. O_NONBLOCK keeps the open
    // of a FIFO from waiting for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<FileText> read;
    struct stat info;
    // When fstat fails the size counts as 0, which sends the file to readUtf8 without a reserve.
    const qint64 size = ::fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
    // Over the limit only one buffer is sampled: text stays null and the size is recorded.
    if (size > InputLimits::projectTextFileBytes) {
        if (startsAsText(fd))
            read = FileText{QString(), size};
    } else if (std::optional<QString> text = readUtf8(fd, size))
        read = FileText{std::move(*text), std::nullopt};
    ::close(fd);
    return read;
}

std::optional<CloneReader::FileText> CloneReader::readRelative(const QString &path)
{
    if (!isUsable())
        return std::nullopt;
    // realpath on root plus the relative path resolves links and ".." before the containment
    // check.
    const auto canonical = canonicalPath(m_rootPath + '/' + QFile::encodeName(path));
    if (!canonical || !isInside(*canonical))
        return std::nullopt;
    struct stat info;
    // Only regular files are read; folders, FIFOs and devices give nothing. The canonical path
    // holds no link, so readText's O_NOFOLLOW open does not fail on one.
    if (::stat(canonical->constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return readText(*canonical);
}

std::optional<QByteArray> CloneReader::resolvedDirInside(const QByteArray &path) const
{
    const auto canonical = canonicalPath(path);
    struct stat info;
    // Requires the realpath to exist, to be inside the clone and outside .git, and to be a folder.
    if (!canonical || !isInside(*canonical) || ::stat(canonical->constData(), &info) != 0 ||
        !S_ISDIR(info.st_mode))
        return std::nullopt;
    return canonical;
}

bool CloneReader::containsLinkTarget(const QByteArray &path) const
{
    const auto canonical = canonicalPath(path);
    // False when the path does not resolve or resolves outside the clone or into .git.
    return canonical && isInside(*canonical);
}

bool CloneReader::startsAsText(int fd)
{
    ssize_t count;
    do {
        // A single read retried on EINTR. An empty file gives a zero-length view, which decodes
        // without error and counts as text.
        count = ::read(fd, m_buffer.data(), size_t(m_buffer.size()));
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return false;
    const QByteArrayView bytes(m_buffer.constData(), count);
    QString ignored;
    // The character cut at the buffer's end is trimmed so it is not reported as invalid. `ignored`
    // is null, so appendDecoded takes its decode path.
    return appendDecoded(ignored, bytes.first(wholeCharactersLength(bytes)));
}

std::optional<QString> CloneReader::readUtf8(int fd, qint64 size)
{
    QString text;
    qsizetype carried = 0; // the first bytes of a character cut off by the previous read
    bool reserved = false;
    for (;;) {
        // Room left after the carried bytes, so the buffer never overflows.
        const qsizetype wanted = m_buffer.size() - carried;
        const ssize_t count = ::read(fd, m_buffer.data() + carried, size_t(wanted));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        const qsizetype available = carried + count;
        // A regular file reads short only at its end: this saves a second read per file.
        const bool atEnd = count < wanted;
        const QByteArrayView bytes(m_buffer.constData(), available);
        // At the end every byte is decoded, so a trailing partial character fails as not UTF-8.
        const qsizetype complete = atEnd ? available : wholeCharactersLength(bytes);
        if (!appendDecoded(text, bytes.first(complete)))
            return std::nullopt;
        if (atEnd)
            return text;
        // A byte count is never below the UTF-16 length it decodes to, so this one reserve covers
        // the whole text.
        if (!reserved && size > 0) {
            // Longer than one buffer and text so far: grow the text once, to the most the
            // file's bytes can decode to, not once per buffer.
            text.reserve(qsizetype(size));
            reserved = true;
        }
        carried = available - complete;
        // The cut-off tail, at most 3 bytes, moves to the buffer's start ahead of the next read.
        std::memmove(m_buffer.data(), m_buffer.data() + complete, size_t(carried));
    }
}

bool CloneReader::appendDecoded(QString &text, QByteArrayView bytes)
{
    // The first chunk decodes into a new string; later chunks decode straight into its tail.
    if (text.isNull()) {
        text = decode(bytes);
    } else {
        const qsizetype used = text.size();
        // One byte never decodes to more than one UTF-16 unit.
        text.resize(used + bytes.size());
        const QChar *end = m_decoder.appendToBuffer(text.data() + used, bytes);
        // For example, the 3 bytes of "€" grow the text by 3 units, the decoder writes 1, and
        // truncate drops the other 2.
        text.truncate(end - text.constData());
    }
    if (!m_decoder.hasError())
        return true;
    // Reset so the next file or name starts without the error.
    m_decoder.resetState();
    return false;
}

qsizetype CloneReader::wholeCharactersLength(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    // Looks back at most 4 bytes for a lead byte. Bytes ending E2 82 give 0x82 as a continuation,
    // then lead 0xE2 with length 3 > back 2, so size-2 is returned. Bytes ending E2 82 AC give
    // length 3, which is not greater than back 3, so the full size is returned.
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = uchar(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for the lead byte
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    // Reached for empty input or four trailing continuation bytes; the decoder reports the latter.
    return size;
}

bool CloneReader::isInsideRepository(const QByteArray &canonical) const
{
    // For a root of "/" this is "/.git".
    const QByteArray git = (m_canonicalRoot == "/" ? QByteArray() : m_canonicalRoot) + "/.git";
    // qstrnicmp ignores ASCII letter case, so "/.GIT" matches too.
    if (canonical.size() < git.size() ||
        qstrnicmp(canonical.constData(), git.size(), git.constData(), git.size()) != 0)
        return false;
    // ".git" itself or anything below it matches; "/.github" does not.
    return canonical.size() == git.size() || canonical.at(git.size()) == '/';
}

CloneReader::EntryKind CloneReader::kindOf(QByteArray &path, unsigned char type) const
{
    // d_type comes straight from readdir. Filesystems that leave it DT_UNKNOWN fall through to
    // lstat below.
    if (type == DT_REG)
        return EntryKind::File;
    if (type == DT_DIR)
        return EntryKind::Folder;
    if (type != DT_LNK && type != DT_UNKNOWN)
        return EntryKind::Skip;
    struct stat info;
    // An entry that vanished since the listing is skipped.
    if (::lstat(path.constData(), &info) != 0)
        return EntryKind::Skip;
    if (S_ISREG(info.st_mode))
        return EntryKind::File;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    if (!S_ISLNK(info.st_mode))
        return EntryKind::Skip;
    // A link counts only if its realpath is inside the clone, outside .git, and a regular file.
    // path then becomes the resolved target, so readText's O_NOFOLLOW open succeeds.
    const auto canonical = canonicalPath(path);
    if (!canonical || !isInside(*canonical))
        return EntryKind::Skip;
    if (::stat(canonical->constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return EntryKind::Skip;
    path = *canonical;
    return EntryKind::File;
}
