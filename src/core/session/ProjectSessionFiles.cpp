// File contents, baselines, deletion and revealing, and the sidebar kept in step with them.

#include "core/base/ProjectLayout.h"
#include "core/session/ProjectSession.h"

#include <exception>

#include <QFileInfo>

#include "core/base/ProjectError.h"
#include "core/git/GitClient.h"
#include "core/platform/FileManager.h"
#include "core/platform/Trash.h"
#include "core/project/ShowYaml.h"
#include "core/session/ClonePath.h"
#include "core/session/CloneWriter.h"

namespace {

const QString ManifestPath = ProjectLayout::manifestFile.toString();

ProjectError notInsideProject(const QString &path)
{
    return ProjectError(u'"' + path + QStringLiteral("\" is not a path inside the project."));
}

} // namespace

std::shared_ptr<const ShowManifest> ProjectSession::manifest() const
{
    const auto node = m_files.constFind(ManifestPath);
    if (node == m_files.cend())
        return nullptr;
    const QString &text = node->contents;
    // The cached copy shares the node's text until either changes, so a hit costs no compare.
    if (m_manifestText && (m_manifestText->isSharedWith(text) || *m_manifestText == text))
        return m_manifest;
    m_manifestText = text;
    try {
        m_manifest = std::make_shared<const ShowManifest>(ShowYaml::parse(text));
    } catch (const ProjectError &) {
        // A manifest being edited may not parse; nothing is then shipped or found.
        m_manifest.reset();
    }
    return m_manifest;
}

void ProjectSession::setParsedManifest(std::shared_ptr<const ShowManifest> parsed)
{
    const auto node = m_files.constFind(ManifestPath);
    if (!parsed || node == m_files.cend())
        return;
    m_manifestText = node->contents;
    m_manifest = std::move(parsed);
}

std::optional<ShowManifest::Entry> ProjectSession::manifestEntry(const QString &slug) const
{
    const std::shared_ptr<const ShowManifest> parsed = manifest();
    if (!parsed)
        return std::nullopt;
    for (const ShowManifest::Entry &entry : parsed->deliverables) {
        if (entry.slug == slug)
            return entry;
    }
    return std::nullopt;
}

bool ProjectSession::isShipped(const QString &path) const
{
    const std::optional<QString> slug = ProjectTree::deliverableSlug(path);
    if (!slug)
        return false;
    const std::optional<ShowManifest::Entry> entry = manifestEntry(*slug);
    return entry && entry->status == u"shipped";
}

void ProjectSession::updateContents(const QString &path, const QString &contents)
{
    if (isShipped(path))
        return;
    // Its text was never read, so no edit of it can be whole.
    if (const auto node = m_files.constFind(path); node != m_files.cend() && node->isTooLarge())
        return;
    setFileContents(path, contents);
    insertDirtyPath(path);
    if (path == ManifestPath)
        rebuildDeliverablesSection();
}

bool ProjectSession::setFileContents(const QString &path, const QString &contents)
{
    const auto node = m_files.find(path);
    if (node == m_files.end())
        return false;
    if (node->contents != contents) {
        node->contents = contents;
        emit fileContentsChanged(path);
    }
    return true;
}

void ProjectSession::insertFile(const ProjectFile &file)
{
    const auto node = m_files.constFind(file.path);
    if (node == m_files.cend()) {
        m_files.insert(file.path, file);
        emit fileAdded(file.path);
        emit filesChanged();
        return;
    }
    if (*node == file)
        return;
    ProjectFile sameText = *node;
    sameText.contents = file.contents;
    const bool onlyTheText = sameText == file;
    const bool textChanged = node->contents != file.contents;
    m_files.insert(file.path, file);
    if (textChanged)
        emit fileContentsChanged(file.path);
    if (!onlyTheText)
        emit filesChanged();
}

std::optional<QString> ProjectSession::baseline(const QString &path)
{
    const auto cached = m_baselines.constFind(path);
    if (cached != m_baselines.cend())
        return *cached;

    std::optional<QString> text;
    if (m_localURL) {
        try {
            text = GitClient::show(QStringLiteral("HEAD:") + path, *m_localURL);
        } catch (const std::exception &) {
            // New since the last commit, or no repository: there is nothing to compare with.
        }
    } else {
        text = loadedBaseline(path);
    }
    m_baselines.insert(path, text);
    return text;
}

void ProjectSession::deleteItem(const QString &path)
{
    if (isShipped(path))
        return;
    if (!ClonePath::isClean(path))
        throw notInsideProject(path);

    // The disk goes first: when the Trash refuses the item, the session still shows what is
    // really there, and nothing is ever deleted outright.
    // A clone folder that is gone (the project was deleted while open) has nothing to trash.
    if (m_localURL && QFileInfo(*m_localURL).isDir()) {
        const std::optional<QString> onDisk = ClonePath::resolve(*m_localURL, path);
        if (!onDisk)
            throw notInsideProject(path);
        writeUnsavedEditsBelow(path);
        const QFileInfo item(*onDisk);
        if (item.exists() || item.isSymLink())
            Trash::current()->moveToTrash(*onDisk);
    }

    const QString prefix = path + u'/';
    QStringList doomed;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (it.key() == path || it.key().startsWith(prefix))
            doomed.append(it.key());
    }
    if (doomed.isEmpty())
        return;
    for (const QString &gone : doomed)
        m_files.remove(gone);
    for (const QString &gone : doomed)
        emit fileRemoved(gone);
    emit filesChanged();
    removeDirtyPaths(QSet<QString>(doomed.cbegin(), doomed.cend()));
    editTabs([&] {
        for (const QString &gone : doomed)
            removeTab(gone);
    });
    QList<SidebarSection> sections = m_sections;
    for (const QString &gone : doomed)
        ProjectTree::removeFromSidebar(sections, gone);
    setSections(sections);
}

void ProjectSession::writeUnsavedEditsBelow(const QString &path)
{
    const QString prefix = path + u'/';
    for (const QString &dirty : std::as_const(m_dirtyPaths)) {
        if (dirty != path && !dirty.startsWith(prefix))
            continue;
        const auto node = m_files.constFind(dirty);
        if (node == m_files.cend() || node->isBinary || node->isGroup())
            continue;
        CloneWriter::write(*m_localURL, dirty, node->contents);
    }
}

void ProjectSession::revealInFinder(const QString &path)
{
    if (!m_localURL)
        return;
    const std::optional<QString> target = ClonePath::resolve(*m_localURL, path);
    if (!target)
        return;
    // An item that exists only in memory is shown by its nearest folder on disk.
    QString shown = *target;
    while (!QFileInfo::exists(shown) && shown != *m_localURL && shown.size() > m_localURL->size())
        shown = shown.section(u'/', 0, -2);
    FileManager::current()->reveal(shown);
}

void ProjectSession::insertIntoSidebar(const ProjectFile &file)
{
    QList<SidebarSection> sections = m_sections;
    ProjectTree::insertIntoSidebar(sections, file);
    setSections(sections);
}

void ProjectSession::removeFromSidebar(const QString &path)
{
    QList<SidebarSection> sections = m_sections;
    ProjectTree::removeFromSidebar(sections, path);
    setSections(sections);
}

bool ProjectSession::rebuildDeliverablesSection()
{
    QList<SidebarSection> sections = m_sections;
    if (!ProjectTree::rebuildDeliverablesSection(sections, m_files))
        return false;
    setSections(sections);
    return true;
}
