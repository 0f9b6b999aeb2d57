/*
 * Holds the project's files in memory: the path index with each file's text, the set of unsaved
 * paths, a parsed manifest cache, and each file's baseline (its text at HEAD, or as loaded when
 * there is no clone). Editors hand in shared texts that are folded into the index lazily, and
 * every read or write of a path folds that path's pending text first, so a stale pending text
 * never overwrites a newer one. Changes are announced as per-path signals followed by one
 * filesChanged. Baselines are read on the git thread pool; an epoch counter, bumped on reset or
 * save, makes reads started earlier drop their answer.
 */
#include "core/session/ProjectFiles.h"

#include <exception>
#include <utility>

#include "core/base/ProjectError.h"
#include "core/base/ProjectLayout.h"
#include "core/editor/LineBreakText.h"
#include "core/git/GitClient.h"
#include "core/git/GitThreadPool.h"
#include "core/project/ShowYaml.h"
#include "core/tasks/OffThread.h"
#include "core/tasks/OwnedTask.h"

namespace {

const QString ManifestPath = ProjectLayout::manifestFile.toString();

// The file's text at HEAD; absent for a file new since then or without a repository.
std::optional<QString> headText(const QString &root, const QString &path)
{
    try {
        return GitClient::show(QStringLiteral("HEAD:") + path, root);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Run on the git pool so the coroutine's thread does not wait on git.
QCoro::Task<std::optional<QString>> readHeadTextLater(QString root, QString path)
{
    return OffThread::run(
        GitThreadPool::instance(),
        [root = std::move(root), path = std::move(path)] { return headText(root, path); });
}

} // namespace

// `loadedContents` serves as the baselines whenever no clone root is set.
ProjectFiles::ProjectFiles(FileIndex index, QHash<QString, QString> loadedContents, QObject *parent)
    : QObject(parent)
    , m_index(std::move(index))
    , m_loadedContents(std::move(loadedContents))
{
}

void ProjectFiles::readEditedTextsNow() const
{
    // Taken out first, so the pending map is empty even if a path is no longer in the index.
    const auto edited = std::exchange(m_editedTexts, {});
    for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
        if (const auto node = m_index.find(it.key()); node != m_index.end())
            node->contents = (*it)->text();
    }
}

void ProjectFiles::readEditedText(const QString &path) const
{
    const auto edited = m_editedTexts.constFind(path);
    if (edited == m_editedTexts.cend())
        return;
    const std::shared_ptr<const LineBreakText> text = *edited;
    m_editedTexts.erase(edited);
    if (const auto node = m_index.find(path); node != m_index.end())
        node->contents = text->text();
}

// Only the shared text is kept; it is copied into the index when something next reads that path. A
// path outside the index is refused with false.
bool ProjectFiles::setEditedText(const QString &path, std::shared_ptr<const LineBreakText> text)
{
    if (!m_index.contains(path))
        return false;
    m_editedTexts.insert(path, std::move(text));
    emit fileContentsChanged(path);
    return true;
}

bool ProjectFiles::isTooLarge(const QString &path) const
{
    const auto node = m_index.constFind(path);
    return node != m_index.cend() && node->isTooLarge();
}

void ProjectFiles::setIndex(const FileIndex &index)
{
    // Pending edits are folded first, so the comparison below sees the text the editor shows.
    readEditedTexts();
    if (m_index == index)
        return;
    const FileIndex previous = std::exchange(m_index, index);
    // Removals and text changes are reported first, then additions, then a single filesChanged.
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        const auto now = m_index.constFind(it.key());
        if (now == m_index.cend())
            emit fileRemoved(it.key());
        else if (now->contents != it->contents)
            emit fileContentsChanged(it.key());
    }
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it) {
        if (!previous.contains(it.key()))
            emit fileAdded(it.key());
    }
    emit filesChanged();
}

bool ProjectFiles::setFileContents(const QString &path, const QString &contents)
{
    // Folding first matters: a pending edit left behind would later overwrite `contents` with
    // older text.
    readEditedText(path);
    const auto node = m_index.find(path);
    if (node == m_index.end())
        return false;
    if (node->contents != contents) {
        node->contents = contents;
        emit fileContentsChanged(path);
    }
    return true;
}

void ProjectFiles::insertFile(const ProjectFile &file)
{
    readEditedText(file.path);
    const auto node = m_index.constFind(file.path);
    if (node == m_index.cend()) {
        m_index.insert(file.path, file);
        emit fileAdded(file.path);
        emit filesChanged();
        return;
    }
    if (*node == file)
        return;
    ProjectFile sameText = *node;
    sameText.contents = file.contents;
    // Example: a file that differs only in text emits fileContentsChanged alone; one that differs
    // in another field also emits filesChanged, and with the same text emits filesChanged only.
    const bool onlyTheText = sameText == file;
    const bool textChanged = node->contents != file.contents;
    m_index.insert(file.path, file);
    if (textChanged)
        emit fileContentsChanged(file.path);
    if (!onlyTheText)
        emit filesChanged();
}

QStringList ProjectFiles::removeFilesBelow(const QString &path)
{
    readEditedTexts();
    // The slash keeps "a/b" from removing "a/bc"; the path itself is matched separately.
    const QString prefix = path + u'/';
    QStringList doomed;
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it) {
        if (it.key() == path || it.key().startsWith(prefix))
            doomed.append(it.key());
    }
    if (doomed.isEmpty())
        return doomed;
    // Everything is removed before any signal, so listeners see the final index.
    for (const QString &gone : std::as_const(doomed))
        m_index.remove(gone);
    for (const QString &gone : std::as_const(doomed))
        emit fileRemoved(gone);
    emit filesChanged();
    return doomed;
}

std::shared_ptr<const ShowManifest> ProjectFiles::manifest() const
{
    readEditedText(ManifestPath);
    const auto node = m_index.constFind(ManifestPath);
    if (node == m_index.cend())
        return nullptr;
    const QString &text = node->contents;
    // The cached copy shares the node's text until either changes, so a hit costs no compare.
    if (m_manifestText && (m_manifestText->isSharedWith(text) || *m_manifestText == text))
        return m_manifest;
    // The text is cached even when parsing fails, so a broken manifest is parsed again only after
    // its text changes.
    m_manifestText = text;
    try {
        m_manifest = std::make_shared<const ShowManifest>(ShowYaml::parse(text));
    } catch (const ProjectError &) {
        // A manifest being edited may not parse; nothing is then shipped or found.
        m_manifest.reset();
    }
    return m_manifest;
}

// Adopts an already parsed manifest as that of the file's current text, skipping a parse; a null
// one, or a missing manifest file, leaves the cache as it was.
void ProjectFiles::setParsedManifest(std::shared_ptr<const ShowManifest> parsed)
{
    readEditedText(ManifestPath);
    const auto node = m_index.constFind(ManifestPath);
    if (!parsed || node == m_index.cend())
        return;
    m_manifestText = node->contents;
    m_manifest = std::move(parsed);
}

void ProjectFiles::setDirtyPaths(const QSet<QString> &paths)
{
    if (m_dirtyPaths == paths)
        return;
    const QSet<QString> previous = std::exchange(m_dirtyPaths, paths);
    // The aggregate signal comes first, then one per path that left the set, then one per path
    // that joined.
    emit dirtyPathsChanged();
    for (const QString &path : previous) {
        if (!m_dirtyPaths.contains(path))
            emit dirtyPathChanged(path, false);
    }
    for (const QString &path : std::as_const(m_dirtyPaths)) {
        if (!previous.contains(path))
            emit dirtyPathChanged(path, true);
    }
}

void ProjectFiles::markDirty(const QString &path)
{
    if (m_dirtyPaths.contains(path))
        return;
    m_dirtyPaths.insert(path);
    emit dirtyPathsChanged();
    emit dirtyPathChanged(path, true);
}

void ProjectFiles::markClean(const QSet<QString> &paths)
{
    // A copy: `paths` may be the dirty set itself.
    const QSet<QString> clean = paths;
    QStringList removed;
    for (const QString &path : clean) {
        if (m_dirtyPaths.remove(path))
            removed.append(path);
    }
    if (removed.isEmpty())
        return;
    emit dirtyPathsChanged();
    for (const QString &path : std::as_const(removed))
        emit dirtyPathChanged(path, false);
}

void ProjectFiles::setCloneRoot(const std::optional<QString> &root)
{
    m_cloneRoot = root;
}

// Blocking: with a clone root it runs git on the calling thread. An absent baseline is cached as
// well, so a file new since HEAD is not asked for again.
std::optional<QString> ProjectFiles::baseline(const QString &path)
{
    const auto cached = m_baselines.constFind(path);
    if (cached != m_baselines.cend())
        return *cached;
    const std::optional<QString> text =
        m_cloneRoot ? headText(*m_cloneRoot, path) : loadedBaseline(path);
    m_baselines.insert(path, text);
    return text;
}

void ProjectFiles::requestBaseline(const QString &path)
{
    // A read already running for the current epoch is not repeated; one from an older epoch does
    // not hold a new request back.
    if (m_baselines.contains(path) || m_baselineReads.value(path, -1) == m_baselineEpoch)
        return;
    OwnedTask::start(this, loadBaseline(path), &ProjectFiles::baselineReadFailed);
}

QCoro::Task<void> ProjectFiles::loadBaseline(QString path)
{
    return readBaseline(QPointer<ProjectFiles>(this), std::move(path));
}

// Static, holding the model by a guarded pointer: the window may be gone when git is done.
QCoro::Task<void> ProjectFiles::readBaseline(QPointer<ProjectFiles> files, QString path)
{
    if (files->m_baselines.contains(path))
        co_return;
    // Without a clone the answer is at hand, so no read is started and nothing is marked in
    // flight.
    if (!files->m_cloneRoot) {
        files->setBaseline(path, files->loadedBaseline(path));
        co_return;
    }
    const int epoch = files->m_baselineEpoch;
    files->m_baselineReads.insert(path, epoch);
    QCoro::Task<std::optional<QString>> reading = readHeadTextLater(*files->m_cloneRoot, path);
    const std::optional<QString> text = co_await std::move(reading);
    // The model may have been destroyed while git ran.
    if (files)
        files->storeBaselineRead(path, epoch, text);
}

void ProjectFiles::storeBaselineRead(const QString &path, int epoch,
                                     const std::optional<QString> &text)
{
    // Only this read's marker is cleared: a newer read of the same path keeps its own.
    if (m_baselineReads.value(path, -1) == epoch)
        m_baselineReads.remove(path);
    // A read from before a reset knows an older HEAD; whoever asks now starts a new one.
    if (epoch != m_baselineEpoch || m_baselines.contains(path))
        return;
    setBaseline(path, text);
}

void ProjectFiles::baselineReadFailed(std::exception_ptr)
{
    // The failed read's path is unknown here; forgetting every read in flight lets the next
    // request of any gutter read again instead of waiting for an answer that never comes.
    m_baselineReads.clear();
}

std::optional<QString> ProjectFiles::loadedBaseline(const QString &path) const
{
    const auto loaded = m_loadedContents.constFind(path);
    if (loaded == m_loadedContents.cend())
        return std::nullopt;
    return *loaded;
}

void ProjectFiles::setBaseline(const QString &path, const std::optional<QString> &text)
{
    const auto cached = m_baselines.constFind(path);
    // A missing file and an empty text are different baselines, so both are compared as optionals.
    if (cached != m_baselines.cend() && *cached == text)
        return;
    m_baselines.insert(path, text);
    emit baselineChanged(path);
}

void ProjectFiles::removeBaseline(const QString &path)
{
    if (m_baselines.remove(path))
        emit baselineChanged(path);
}

void ProjectFiles::resetBaselines()
{
    // Bumping the epoch makes reads still running drop their result instead of restoring the old
    // HEAD.
    m_baselines.clear();
    ++m_baselineEpoch;
    emit baselineEpochChanged();
}

void ProjectFiles::keepAsBaselines(const QSet<QString> &paths)
{
    // The index must hold the saved text before it becomes the baseline.
    readEditedTexts();
    // A copy: `paths` may be the dirty set itself, which this empties.
    const QSet<QString> saved = paths;
    // A saved path no longer in the index loses its baseline; the others take their current text.
    for (const QString &path : saved) {
        const auto node = m_index.constFind(path);
        if (node == m_index.cend())
            removeBaseline(path);
        else
            setBaseline(path, node->contents);
    }
    // Reads started before this save would bring an older HEAD; the new epoch makes them drop it.
    ++m_baselineEpoch;
    emit baselineEpochChanged();
    markClean(saved);
}
