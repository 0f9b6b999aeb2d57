#include "core/project/ProjectLoader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringDecoder>

#include "core/base/InputLimits.h"
#include "core/base/MegabyteText.h"
#include "core/base/ProjectError.h"
#include "core/base/ProjectLayout.h"
#include "core/project/DeliverableRef.h"
#include "core/project/ShowYaml.h"
#include "core/project/SidebarBuilder.h"

namespace ProjectLoader {

namespace {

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

ProjectFile textFile(QString path, std::optional<QString> name, FileText read)
{
    ProjectFile file(std::move(path), std::move(name), std::move(read.text));
    file.tooLargeSize = read.tooLargeSize;
    return file;
}

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

std::optional<QByteArray> canonicalPath(const QByteArray &path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.constData(), nullptr),
                                                         &std::free);
    if (!resolved)
        return std::nullopt;
    return QByteArray(resolved.get());
}

bool isBinaryName(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    return binaryExtensions().contains(name.mid(dot + 1).toString().toLower());
}

// One pass over one clone: the canonical root that every link must stay inside, and one read
// buffer and decoder reused for every file.
class CloneReader {
public:
    explicit CloneReader(const QString &root)
        : m_root(root)
        , m_rootPath(QFile::encodeName(root))
        , m_decoder(QStringDecoder::Utf8,
                    QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
    {
        if (const auto canonical = canonicalPath(m_rootPath))
            m_canonicalRoot = *canonical;
        m_buffer.resize(256 * 1024);
    }

    bool isUsable() const { return !m_canonicalRoot.isEmpty(); }

    // A reader of the same clone with a buffer and decoder of its own, for another thread.
    std::unique_ptr<CloneReader> forked() const { return std::make_unique<CloneReader>(m_root); }

    // Inside the clone and outside its repository: `.git` holds names, e-mail addresses and
    // every version of every file, so a link into it counts as leading outside. Letter case is
    // ignored, as ClonePath does, so no spelling of the name reaches it.
    bool isInside(const QByteArray &canonical) const
    {
        const bool inClone =
            m_canonicalRoot == "/" || canonical == m_canonicalRoot ||
            (canonical.startsWith(m_canonicalRoot) && canonical.at(m_canonicalRoot.size()) == '/');
        return inClone && !isInsideRepository(canonical);
    }

    // `dir` below the root with its links resolved, or nothing when it is missing or leads
    // outside the clone. Folders are checked one component at a time, so the usual case of
    // plain folders costs one lstat each and realpath runs only where a link or ".." is met.
    std::optional<QByteArray> resolveDir(const QString &dir) const
    {
        if (!isUsable())
            return std::nullopt;
        const QByteArray relative = QFile::encodeName(dir);
        QByteArray path = m_canonicalRoot == "/" ? QByteArray() : m_canonicalRoot;
        for (const QByteArray &part : relative.split('/')) {
            if (part.isEmpty())
                continue;
            const QByteArray next = path + '/' + part;
            struct stat info;
            if (part == "." || part == ".." || ::lstat(next.constData(), &info) != 0 ||
                !S_ISDIR(info.st_mode))
                return resolvedDirInside(m_rootPath + '/' + relative);
            path = next;
        }
        return path.isEmpty() ? QByteArray("/") : path;
    }

    // The non-hidden entries of a folder, sorted by name bytes (UTF-8 byte order is code-point
    // order), each with its kind from the listing; links are resolved here.
    std::vector<Entry> list(const QByteArray &dirPath)
    {
        std::vector<Entry> entries;
        std::unique_ptr<DIR, DirCloser> dir(::opendir(dirPath.constData()));
        if (!dir)
            return entries;
        while (const dirent *item = ::readdir(dir.get())) {
            if (item->d_name[0] == '.')
                continue;
            Entry entry;
            entry.name = QByteArray(item->d_name);
            // A name that is not UTF-8 cannot become a project path.
            entry.displayedName = decode(entry.name);
            if (m_decoder.hasError()) {
                m_decoder.resetState();
                continue;
            }
            entry.target = dirPath + '/' + entry.name;
            entry.kind = kindOf(entry.target, item->d_type);
            if (entry.kind != EntryKind::Skip)
                entries.push_back(std::move(entry));
        }
        std::sort(entries.begin(), entries.end(),
                  [](const Entry &a, const Entry &b) { return a.name < b.name; });
        return entries;
    }

    // Reads and decodes one file whose path holds no link; nothing when unreadable or not UTF-8.
    // The file is read and checked one buffer at a time and reading stops at the first sequence
    // that is not UTF-8, so a video or a PDF without a binary extension costs one buffer, not
    // its size in memory several times over. A file over the limit is not read at all.
    std::optional<FileText> readText(const QByteArray &path)
    {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return std::nullopt;
        std::optional<FileText> read;
        struct stat info;
        const qint64 size = ::fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
        if (size > InputLimits::projectTextFileBytes) {
            if (startsAsText(fd))
                read = FileText{QString(), size};
        } else if (std::optional<QString> text = readUtf8(fd, size))
            read = FileText{std::move(*text), std::nullopt};
        ::close(fd);
        return read;
    }

    // `path` relative to the root, read only when it resolves to a file inside the clone.
    std::optional<FileText> readRelative(const QString &path)
    {
        if (!isUsable())
            return std::nullopt;
        const auto canonical = canonicalPath(m_rootPath + '/' + QFile::encodeName(path));
        if (!canonical || !isInside(*canonical))
            return std::nullopt;
        struct stat info;
        if (::stat(canonical->constData(), &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
        return readText(*canonical);
    }

    std::optional<QByteArray> resolvedDirInside(const QByteArray &path) const
    {
        const auto canonical = canonicalPath(path);
        struct stat info;
        if (!canonical || !isInside(*canonical) || ::stat(canonical->constData(), &info) != 0 ||
            !S_ISDIR(info.st_mode))
            return std::nullopt;
        return canonical;
    }

    bool containsLinkTarget(const QByteArray &path) const
    {
        const auto canonical = canonicalPath(path);
        return canonical && isInside(*canonical);
    }

private:
    QString decode(QByteArrayView bytes) { return m_decoder.decode(bytes); }

    // Whether the first buffer of the file is UTF-8: a file too large to read is listed only
    // when it looks like text, as media without a binary extension is left out.
    bool startsAsText(int fd)
    {
        ssize_t count;
        do {
            count = ::read(fd, m_buffer.data(), size_t(m_buffer.size()));
        } while (count < 0 && errno == EINTR);
        if (count < 0)
            return false;
        const QByteArrayView bytes(m_buffer.constData(), count);
        QString ignored;
        return appendDecoded(ignored, bytes.first(wholeCharactersLength(bytes)));
    }

    // `size` is the file's size as it was opened (0 when unknown).
    std::optional<QString> readUtf8(int fd, qint64 size)
    {
        QString text;
        qsizetype carried = 0; // the first bytes of a character cut off by the previous read
        bool reserved = false;
        for (;;) {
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
            const qsizetype complete = atEnd ? available : wholeCharactersLength(bytes);
            if (!appendDecoded(text, bytes.first(complete)))
                return std::nullopt;
            if (atEnd)
                return text;
            if (!reserved && size > 0) {
                // Longer than one buffer and text so far: grow the text once, to the most the
                // file's bytes can decode to, not once per buffer.
                text.reserve(qsizetype(size));
                reserved = true;
            }
            carried = available - complete;
            std::memmove(m_buffer.data(), m_buffer.data() + complete, size_t(carried));
        }
    }

    // False at the first sequence that is not UTF-8. The decoder keeps no state between calls,
    // so `bytes` must not end inside a character unless the file ends there (then it is an error).
    bool appendDecoded(QString &text, QByteArrayView bytes)
    {
        if (text.isNull()) {
            text = decode(bytes);
        } else {
            const qsizetype used = text.size();
            // One byte never decodes to more than one UTF-16 unit.
            text.resize(used + bytes.size());
            const QChar *end = m_decoder.appendToBuffer(text.data() + used, bytes);
            text.truncate(end - text.constData());
        }
        if (!m_decoder.hasError())
            return true;
        m_decoder.resetState();
        return false;
    }

    // The length of `bytes` without a last character that continues past its end; bytes that
    // are not UTF-8 are left to the decoder to report.
    static qsizetype wholeCharactersLength(QByteArrayView bytes)
    {
        const qsizetype size = bytes.size();
        for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
            const auto byte = uchar(bytes.at(size - back));
            if ((byte & 0xC0) == 0x80)
                continue; // a continuation byte: look further back for the lead byte
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? size - back : size;
        }
        return size;
    }

    bool isInsideRepository(const QByteArray &canonical) const
    {
        const QByteArray git = (m_canonicalRoot == "/" ? QByteArray() : m_canonicalRoot) + "/.git";
        if (canonical.size() < git.size() ||
            qstrnicmp(canonical.constData(), git.size(), git.constData(), git.size()) != 0)
            return false;
        return canonical.size() == git.size() || canonical.at(git.size()) == '/';
    }

    // Plain files and folders come straight from the listing. A link counts only when it
    // resolves inside the clone, and only to a file: following folder links could loop.
    EntryKind kindOf(QByteArray &path, unsigned char type) const
    {
        if (type == DT_REG)
            return EntryKind::File;
        if (type == DT_DIR)
            return EntryKind::Folder;
        if (type != DT_LNK && type != DT_UNKNOWN)
            return EntryKind::Skip;
        struct stat info;
        if (::lstat(path.constData(), &info) != 0)
            return EntryKind::Skip;
        if (S_ISREG(info.st_mode))
            return EntryKind::File;
        if (S_ISDIR(info.st_mode))
            return EntryKind::Folder;
        if (!S_ISLNK(info.st_mode))
            return EntryKind::Skip;
        const auto canonical = canonicalPath(path);
        if (!canonical || !isInside(*canonical))
            return EntryKind::Skip;
        if (::stat(canonical->constData(), &info) != 0 || !S_ISREG(info.st_mode))
            return EntryKind::Skip;
        path = *canonical;
        return EntryKind::File;
    }

    QString m_root;
    QByteArray m_rootPath;
    QByteArray m_canonicalRoot; // empty when the root cannot be resolved
    QByteArray m_buffer;
    QStringDecoder m_decoder;
};

std::optional<ProjectFile> looseFile(CloneReader &reader, const Entry &entry, QString path)
{
    if (isBinaryName(entry.displayedName))
        return ProjectFile(std::move(path), entry.displayedName, QString(), {}, std::nullopt, true);
    std::optional<FileText> text = reader.readText(entry.target);
    if (!text)
        return std::nullopt;
    return textFile(std::move(path), entry.displayedName, std::move(*text));
}

// Files below `dirPath`, with their paths relative to the folder being walked.
struct FoundFile {
    QByteArray relative;
    const Entry *entry;
};

void walk(CloneReader &reader, const QByteArray &dirPath, const QByteArray &relative,
          std::vector<std::unique_ptr<std::vector<Entry>>> &listings, std::vector<FoundFile> &found)
{
    listings.push_back(std::make_unique<std::vector<Entry>>(reader.list(dirPath)));
    const std::vector<Entry> &entries = *listings.back();
    for (const Entry &entry : entries) {
        const QByteArray entryRelative =
            relative.isEmpty() ? entry.name : relative + '/' + entry.name;
        if (entry.kind == EntryKind::Folder)
            walk(reader, entry.target, entryRelative, listings, found);
        else
            found.push_back(FoundFile{entryRelative, &entry});
    }
}

// True on a thread while it does a share of loader work: work inside work (a large folder in one
// of many deliverables) then stays on its thread instead of starting more.
thread_local bool inLoaderWork = false;

// Reading and decoding is most of a load, so large batches of work are spread over a few
// threads. Each thread has a reader of its own (a buffer and a decoder) and takes the next item
// from a shared counter; `work(reader, i)` must only write what belongs to item `i`.
template<typename Work>
void forEachOnThreads(CloneReader &reader, size_t count, size_t itemsPerThread, const Work &work)
{
    constexpr size_t mostThreads = 4;
    const size_t cores = std::max(1U, std::thread::hardware_concurrency());
    const size_t threads =
        inLoaderWork ? 1
                     : std::clamp<size_t>(count / itemsPerThread, 1, std::min(cores, mostThreads));
    std::atomic<size_t> next = 0;
    const auto drain = [&](CloneReader &own) {
        const bool outermost = !inLoaderWork;
        inLoaderWork = true;
        for (size_t i = next++; i < count; i = next++)
            work(own, i);
        inLoaderWork = !outermost;
    };
    std::vector<std::jthread> helpers;
    for (size_t n = 1; n < threads; ++n)
        helpers.emplace_back([&] { drain(*reader.forked()); });
    drain(reader);
}

// The files of `found`, read in its order.
QList<ProjectFile> readFound(CloneReader &reader, const std::vector<FoundFile> &found,
                             const QString &prefix)
{
    std::vector<std::optional<ProjectFile>> read(found.size());
    forEachOnThreads(reader, found.size(), 32, [&](CloneReader &own, size_t i) {
        read[i] = looseFile(own, *found[i].entry, prefix + QString::fromUtf8(found[i].relative));
    });
    QList<ProjectFile> files;
    files.reserve(qsizetype(found.size()));
    for (std::optional<ProjectFile> &file : read) {
        if (file)
            files.append(std::move(*file));
    }
    return files;
}

QList<ProjectFile> filesInDirectory(CloneReader &reader, const QString &dir)
{
    const auto base = reader.resolveDir(dir);
    if (!base)
        return {};
    std::vector<std::unique_ptr<std::vector<Entry>>> listings;
    std::vector<FoundFile> found;
    walk(reader, *base, QByteArray(), listings, found);
    std::sort(found.begin(), found.end(),
              [](const FoundFile &a, const FoundFile &b) { return a.relative < b.relative; });

    return readFound(reader, found, dir + u'/');
}

QList<ProjectFile> nestedFilesAt(CloneReader &reader, const QByteArray &dirPath, const QString &dir)
{
    QList<ProjectFile> files;
    // Entries come sorted by name and share the prefix, so they are already in path order.
    for (const Entry &entry : reader.list(dirPath)) {
        QString path = dir + u'/' + entry.displayedName;
        if (entry.kind == EntryKind::Folder) {
            QList<ProjectFile> children = nestedFilesAt(reader, entry.target, path);
            files.append(ProjectFile(std::move(path),
                                     ProjectLayout::displayName(entry.displayedName), QString(),
                                     std::move(children)));
        } else if (auto file = looseFile(reader, entry, std::move(path))) {
            files.append(std::move(*file));
        }
    }
    return files;
}

QList<ProjectFile> folderGroups(CloneReader &reader, const QString &dir)
{
    const auto base = reader.resolveDir(dir);
    if (!base)
        return {};
    QList<ProjectFile> groups;
    QList<ProjectFile> loose;
    for (const Entry &entry : reader.list(*base)) {
        QString path = dir + u'/' + entry.displayedName;
        if (entry.kind == EntryKind::Folder) {
            QList<ProjectFile> children = nestedFilesAt(reader, entry.target, path);
            groups.append(ProjectFile(std::move(path),
                                      ProjectLayout::displayName(entry.displayedName), QString(),
                                      std::move(children)));
        } else if (auto file = looseFile(reader, entry, std::move(path))) {
            loose.append(std::move(*file));
        }
    }
    return groups + loose;
}

std::optional<ProjectFile> fileAt(CloneReader &reader, const QString &path)
{
    std::optional<FileText> text = reader.readRelative(path);
    if (!text)
        return std::nullopt;
    return textFile(path, std::nullopt, std::move(*text));
}

const QString manifestName = ProjectLayout::manifestFile.toString();
const QString lockName = ProjectLayout::lockFile.toString();

// `manifest` is the manifest's text when the caller has read it already.
QList<ProjectFile> rootFiles(CloneReader &reader, const QString &root,
                             const std::optional<QString> &manifest)
{
    QList<ProjectFile> files;
    if (manifest)
        files.append(ProjectFile(manifestName, std::nullopt, *manifest));
    else if (auto file = fileAt(reader, manifestName))
        files.append(std::move(*file));
    if (auto lock = fileAt(reader, lockName))
        files.append(std::move(*lock));

    for (const Entry &entry : reader.list(QFile::encodeName(root))) {
        if (entry.kind != EntryKind::File || entry.displayedName == manifestName ||
            entry.displayedName == lockName)
            continue;
        if (std::optional<FileText> text = reader.readText(entry.target))
            files.append(textFile(entry.displayedName, entry.displayedName, std::move(*text)));
    }
    return files;
}

QString readManifest(const QString &root, CloneReader &reader)
{
    const QString reason = QStringLiteral("slatebox.yaml could not be read: ");
    QFile file(root + u'/' + manifestName);
    if (!file.open(QIODevice::ReadOnly))
        throw ProjectError(reason + file.errorString());
    if (!reader.containsLinkTarget(QFile::encodeName(file.fileName())))
        throw ProjectError(reason +
                           QStringLiteral("it links to a file outside the project folder"));
    // Every file of the window rests on the manifest, so one too large to hold fails the load.
    if (file.size() > InputLimits::projectTextFileBytes)
        throw ProjectError(reason + u"it is over "_qs +
                           MegabyteText::of(InputLimits::projectTextFileBytes));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ProjectError(reason + file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ProjectError(reason + QStringLiteral("it is not UTF-8 text"));
    return text;
}

// Only a plain folder name keeps "deliverables/<slug>" inside the deliverables folder.
bool isFolderName(const QString &slug)
{
    return !slug.isEmpty() && slug != u"." && slug != u".." && !slug.contains(u'/') &&
           !slug.contains(u'\\') && !slug.contains(QChar(u'\0'));
}

std::optional<QString> openingTab(const QList<DeliverableRef> &deliverables)
{
    for (const DeliverableRef &deliverable : deliverables) {
        for (const ProjectFile &file : deliverable.files) {
            if (file.path.endsWith(u"script.fountain"))
                return file.path;
        }
    }
    return std::nullopt;
}

} // namespace

LoadedProject read(const QString &root, const QString &org, const QString &slug)
{
    CloneReader reader(root);
    const QString manifestText = readManifest(root, reader);
    const auto parsedManifest = std::make_shared<const ShowManifest>(ShowYaml::parse(manifestText));
    const ShowManifest &manifest = *parsedManifest;

    const QList<ProjectFile> sources = rootFiles(reader, root, manifestText);
    const QList<ProjectFile> bible =
        filesInDirectory(reader, ProjectLayout::bibleFolder.toString());
    const QList<ProjectFile> characters =
        folderGroups(reader, ProjectLayout::charactersFolder.toString());
    const QList<ProjectFile> locations =
        folderGroups(reader, ProjectLayout::locationsFolder.toString());
    const QList<ProjectFile> rules =
        filesInDirectory(reader, ProjectLayout::rulesFolder.toString());
    const QList<ProjectFile> skills =
        filesInDirectory(reader, ProjectLayout::skillsFolder.toString());
    const std::optional<ProjectFile> scorecard =
        fileAt(reader, ProjectLayout::scorecardFile.toString());

    const qsizetype count = manifest.deliverables.size();
    std::vector<QList<ProjectFile>> deliverableFiles(static_cast<size_t>(count));
    forEachOnThreads(reader, size_t(count), 16, [&](CloneReader &own, size_t i) {
        const QString &slug = manifest.deliverables.at(qsizetype(i)).slug;
        if (isFolderName(slug))
            deliverableFiles[i] = filesInDirectory(own, ProjectLayout::deliverableFolder(slug));
    });
    QList<DeliverableRef> deliverables;
    deliverables.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const ShowManifest::Entry &entry = manifest.deliverables.at(i);
        deliverables.append(DeliverableRef{entry.slug, entry.kind, entry.title, entry.season,
                                           entry.number, std::move(deliverableFiles[size_t(i)])});
    }

    LoadedProject project;
    project.title = manifest.title;
    project.type = manifest.type;
    project.org = org;
    project.slug = slug;
    project.openingTab = openingTab(deliverables);
    project.sections = SidebarBuilder::sections(manifest.type, sources, bible, characters,
                                                locations, deliverables, rules, skills, scorecard);
    project.files = ProjectTree::index(project.sections);
    project.loadedContents.reserve(project.files.size());
    for (const ProjectFile &node : std::as_const(project.files)) {
        if (!node.isGroup())
            project.loadedContents.insert(node.path, node.contents);
    }
    project.manifest = parsedManifest;
    project.localURL = root;
    return project;
}

QList<ProjectFile> rootFiles(const QString &root)
{
    CloneReader reader(root);
    return rootFiles(reader, root, std::nullopt);
}

QList<ProjectFile> filesInDirectory(const QString &dir, const QString &root)
{
    CloneReader reader(root);
    return filesInDirectory(reader, dir);
}

QList<ProjectFile> folderGroups(const QString &dir, const QString &root)
{
    CloneReader reader(root);
    return folderGroups(reader, dir);
}

QList<ProjectFile> nestedFiles(const QString &dir, const QString &root)
{
    CloneReader reader(root);
    const auto base = reader.resolveDir(dir);
    if (!base)
        return {};
    return nestedFilesAt(reader, *base, dir);
}

std::optional<ProjectFile> file(const QString &path, const QString &root)
{
    CloneReader reader(root);
    return fileAt(reader, path);
}

bool isBinaryFile(const QString &filePath)
{
    return isBinaryName(QStringView(filePath).mid(filePath.lastIndexOf(u'/') + 1));
}

const QSet<QString> &binaryExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("heic"),
        QStringLiteral("heif"), QStringLiteral("tiff"), QStringLiteral("bmp"),
        QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("m4a"),
        QStringLiteral("aac")};
    return extensions;
}

} // namespace ProjectLoader
