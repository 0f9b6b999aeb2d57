// File contents, baselines, deletion and revealing, and the sidebar kept in step with them.

#include "core/base/ProjectLayout.h"
#include "core/session/ProjectSession.h"

#include <QFileInfo>

#include "core/base/ProjectError.h"
#include "core/platform/FileManager.h"
#include "core/platform/Trash.h"
#include "core/session/ClonePath.h"
#include "core/session/CloneWriter.h"

namespace {

// Computed once when the program starts. Edits to this exact path trigger a sidebar rebuild.
const QString ManifestPath = ProjectLayout::manifestFile.toString();

ProjectError notInsideProject(const QString &path)
{
    return ProjectError(u'"' + path + QStringLiteral("\" is not a path inside the project."));
}

} // namespace

// Returns nullopt when no manifest has been parsed or no entry has that slug. Otherwise it returns
// the first matching entry.
std::optional<ShowManifest::Entry> ProjectSession::manifestEntry(const QString &slug) const
{
    const std::shared_ptr<const ShowManifest> parsed = m_files->manifest();
    if (!parsed)
        return std::nullopt;
    for (const ShowManifest::Entry &entry : parsed->deliverables) {
        if (entry.slug == slug)
            return entry;
    }
    return std::nullopt;
}

// A path outside any deliverable is never shipped. Only a status of exactly "shipped" counts.
bool ProjectSession::isShipped(const QString &path) const
{
    const std::optional<QString> slug = ProjectTree::deliverableSlug(path);
    if (!slug)
        return false;
    const std::optional<ShowManifest::Entry> entry = manifestEntry(*slug);
    return entry && entry->status == u"shipped";
}

// A too large file's text was never read, so no edit of it can be whole.
bool ProjectSession::takesEdits(const QString &path) const
{
    return !isShipped(path) && !m_files->isTooLarge(path);
}

// Edits to shipped or too large files are dropped without notice. An edit to the manifest rebuilds
// the deliverables section so the sidebar follows it.
void ProjectSession::updateContents(const QString &path, const QString &contents)
{
    if (!takesEdits(path))
        return;
    m_files->setFileContents(path, contents);
    m_files->markDirty(path);
    if (path == ManifestPath)
        rebuildDeliverablesSection();
}

void ProjectSession::updateContentsFrom(const QString &path,
                                        std::shared_ptr<const LineBreakText> text)
{
    if (!takesEdits(path))
        return;
    m_files->setEditedText(path, std::move(text));
    m_files->markDirty(path);
    if (path == ManifestPath)
        rebuildDeliverablesSection();
}

// Shipped items are left alone. A path that fails isClean throws before anything on disk or in
// memory changes.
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
        // Unsaved text is written out first, so the item that goes to the Trash holds the latest
        // edits.
        writeUnsavedEditsBelow(path);
        const QFileInfo item(*onDisk);
        // isSymLink is checked as well because exists follows the link, and a dangling link would
        // otherwise stay on disk.
        if (item.exists() || item.isSymLink())
            Trash::current()->moveToTrash(*onDisk);
    }

    // The paths removed from the file model come back here. An empty list means nothing in memory
    // held the path, so tabs and sidebar stay as they are.
    const QStringList doomed = m_files->removeFilesBelow(path);
    if (doomed.isEmpty())
        return;
    // Marking the removed paths clean keeps a later save from writing them back.
    m_files->markClean(QSet<QString>(doomed.cbegin(), doomed.cend()));
    editTabs([&] {
        for (const QString &gone : doomed)
            removeTab(gone);
    });
    QList<SidebarSection> sections = m_sections;
    for (const QString &gone : doomed)
        ProjectTree::removeFromSidebar(sections, gone);
    setSections(sections);
}

// Matches the path itself and everything under "path/". The slash keeps "a/b" from matching
// "a/bc". Binary files and group nodes are skipped.
void ProjectSession::writeUnsavedEditsBelow(const QString &path)
{
    const QString prefix = path + u'/';
    const FileIndex &index = m_files->index();
    for (const QString &dirty : m_files->dirtyPaths()) {
        if (dirty != path && !dirty.startsWith(prefix))
            continue;
        const auto node = index.constFind(dirty);
        if (node == index.cend() || node->isBinary || node->isGroup())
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
    // Example: with root /r, target /r/a/b/c.txt and only /r/a on disk, the loop goes to /r/a/b
    // and then to /r/a, where it stops. It never climbs above the root.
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

// When ProjectTree reports that nothing was rebuilt, the sections are not set again and false is
// returned.
bool ProjectSession::rebuildDeliverablesSection()
{
    QList<SidebarSection> sections = m_sections;
    if (!ProjectTree::rebuildDeliverablesSection(sections, m_files->index()))
        return false;
    setSections(sections);
    return true;
}
