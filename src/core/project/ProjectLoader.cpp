/*
 * Builds a LoadedProject from a clone. read decodes the manifest first, and failure there aborts
 * the load. It then collects the root files, the bible, rules and skills folders walked flat, the
 * character and location folders grouped, the scorecard, and each deliverable's folder, and hands
 * them to SidebarBuilder before indexing the tree. One CloneReader serves a load, and
 * forEachOnThreads spreads large batches over forked readers. The public single-folder functions
 * each build a fresh reader on the root.
 */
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
#include "core/project/CloneReader.h"
#include "core/project/DeliverableRef.h"
#include "core/project/ShowYaml.h"
#include "core/project/SidebarBuilder.h"

namespace ProjectLoader {

namespace {

using Entry = CloneReader::Entry;
using EntryKind = CloneReader::EntryKind;
using FileText = CloneReader::FileText;

ProjectFile textFile(QString path, std::optional<QString> name, FileText read)
{
    // A too-large file keeps empty contents and carries its size instead.
    ProjectFile file(std::move(path), std::move(name), std::move(read.text));
    file.tooLargeSize = read.tooLargeSize;
    return file;
}

bool isBinaryName(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot, or only a leading one as in ".png", means not binary. "a.PNG" lowercases to "png"
    // and is binary.
    if (dot <= 0)
        return false;
    return binaryExtensions().contains(name.mid(dot + 1).toString().toLower());
}

std::optional<ProjectFile> looseFile(CloneReader &reader, const Entry &entry, QString path)
{
    // A binary file is never read: contents stay empty and isBinary is set.
    if (isBinaryName(entry.displayedName))
        return ProjectFile(std::move(path), entry.displayedName, QString(), {}, std::nullopt, true);
    std::optional<FileText> text = reader.readText(entry.target);
    // An unreadable or non-UTF-8 file is left out of the tree.
    if (!text)
        return std::nullopt;
    return textFile(std::move(path), entry.displayedName, std::move(*text));
}

// Files below `dirPath`, with their paths relative to the folder being walked.
struct FoundFile {
    QByteArray relative;
    // Points into a listing owned by `listings` in walk's caller, so it is valid only while that
    // vector lives.
    const Entry *entry;
};

void walk(CloneReader &reader, const QByteArray &dirPath, const QByteArray &relative,
          std::vector<std::unique_ptr<std::vector<Entry>>> &listings, std::vector<FoundFile> &found)
{
    // Each listing lives on the heap, so pointers taken into it stay valid when `listings`
    // reallocates.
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
    // hardware_concurrency may return 0, so at least 1 is used.
    const size_t cores = std::max(1U, std::thread::hardware_concurrency());
    // For example, 100 files at 32 per thread on 8 cores give clamp(3, 1, 4) = 3 threads. Ten
    // files give 0, which clamps to 1. Nested work always gets 1.
    const size_t threads =
        inLoaderWork ? 1
                     : std::clamp<size_t>(count / itemsPerThread, 1, std::min(cores, mostThreads));
    std::atomic<size_t> next = 0;
    const auto drain = [&](CloneReader &own) {
        const bool outermost = !inLoaderWork;
        inLoaderWork = true;
        // The atomic post-increment hands each index to exactly one thread, and threads stop once
        // it passes count.
        for (size_t i = next++; i < count; i = next++)
            work(own, i);
        // Only the outermost drain clears the flag, so a nested drain on the same thread leaves it
        // set. Helper threads start with their own false copy.
        inLoaderWork = !outermost;
    };
    std::vector<std::jthread> helpers;
    for (size_t n = 1; n < threads; ++n)
        helpers.emplace_back([&] { drain(*reader.forked()); });
    // The calling thread works too. The jthreads join when `helpers` is destroyed on return, so
    // every item is done before the function returns and the captured references stay valid.
    drain(reader);
}

// The files of `found`, read in its order.
QList<ProjectFile> readFound(CloneReader &reader, const std::vector<FoundFile> &found,
                             const QString &prefix)
{
    // One slot per item, so threads write disjoint elements and the output keeps found's order.
    std::vector<std::optional<ProjectFile>> read(found.size());
    forEachOnThreads(reader, found.size(), 32, [&](CloneReader &own, size_t i) {
        read[i] = looseFile(own, *found[i].entry, prefix + QString::fromUtf8(found[i].relative));
    });
    QList<ProjectFile> files;
    files.reserve(qsizetype(found.size()));
    // Files that could not be read are dropped here.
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
    // Sorting by the full relative bytes interleaves depths in path order, for example "a/x"
    // before "b".
    std::sort(found.begin(), found.end(),
              [](const FoundFile &a, const FoundFile &b) { return a.relative < b.relative; });

    // Paths get dir plus '/' in front, making them relative to the clone root.
    return readFound(reader, found, dir + u'/');
}

QList<ProjectFile> nestedFilesAt(CloneReader &reader, const QByteArray &dirPath, const QString &dir)
{
    QList<ProjectFile> files;
    // Entries come sorted by name and share the prefix, so they are already in path order.
    for (const Entry &entry : reader.list(dirPath)) {
        QString path = dir + u'/' + entry.displayedName;
        if (entry.kind == EntryKind::Folder) {
            // A folder yielding no files becomes a node without children, which isGroup treats as
            // a file.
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
    // Folders come first and loose files after, each in name order.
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

    // The root is listed by the path given, not through resolveDir, and only file entries,
    // including links resolved to files, are kept.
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
    // QFile follows links, so the realpath of the opened name must land inside the clone and
    // outside .git.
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
    // The whole file is decoded at once, so a stateless decoder loses nothing, and a leading BOM
    // is dropped.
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
            // Any name ending so matches, such as "pilot-script.fountain".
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
    // Throws ProjectError before anything else is read.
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
    // One item per deliverable at 16 per thread. Each inner filesInDirectory stays on its thread
    // because inLoaderWork is set. A slug that fails isFolderName leaves an empty list.
    forEachOnThreads(reader, size_t(count), 16, [&](CloneReader &own, size_t i) {
        const QString &slug = manifest.deliverables.at(qsizetype(i)).slug;
        if (isFolderName(slug))
            deliverableFiles[i] = filesInDirectory(own, ProjectLayout::deliverableFolder(slug));
    });
    QList<DeliverableRef> deliverables;
    deliverables.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const ShowManifest::Entry &entry = manifest.deliverables.at(i);
        // Each deliverable's files are moved out of their slot, which is not read again.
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
    // Group nodes hold no text, so only leaf nodes get a loadedContents entry.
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
    // Without manifest text, rootFiles reads the manifest through the reader.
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
    // With no '/', lastIndexOf gives -1, so the whole path is the name.
    return isBinaryName(QStringView(filePath).mid(filePath.lastIndexOf(u'/') + 1));
}

const QSet<QString> &binaryExtensions()
{
    // Built once on first use, which C++ makes thread-safe. Entries are lowercase to match
    // isBinaryName's lowercasing.
    static const QSet<QString> extensions{
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("heic"),
        QStringLiteral("heif"), QStringLiteral("tiff"), QStringLiteral("bmp"),
        QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("m4a"),
        QStringLiteral("aac")};
    return extensions;
}

} // namespace ProjectLoader
