#include "core/session/ProjectLoader.h"

#include "core/agent/ContextEstimate.h"
#include "core/git/GitClient.h"
#include "core/project/ProjectLoader.h"
#include "core/session/ProjectSession.h"

namespace {

// The plain files of the index that git status names: edited since HEAD, or not in it at all.
// A path gone from the clone has no row to mark, and a folder is no file of its own.
QSet<QString> filesChangedSinceHead(const QString &root, const FileIndex &files)
{
    QSet<QString> changed;
    for (const QString &path : GitClient::statusPaths(root)) {
        const auto node = files.constFind(path);
        if (node != files.cend() && !node->isGroup())
            changed.insert(path);
    }
    return changed;
}

} // namespace

namespace ProjectLoader {

ProjectSession *load(const QString &root, const QString &org, const QString &slug, QObject *parent)
{
    return fromLoaded(ProjectLoader::read(root, org, slug), parent);
}

LoadedProject readAhead(const QString &root, const QString &org, const QString &slug)
{
    LoadedProject project = ProjectLoader::read(root, org, slug);
    project.changedSinceHead = filesChangedSinceHead(root, project.files);
    ContextEstimate::countAhead(project.files, project.openingTab, project.contextFileCounts);
    return project;
}

ProjectSession *fromLoaded(LoadedProject project, QObject *parent)
{
    QStringList openTabs;
    if (project.openingTab)
        openTabs.append(*project.openingTab);
    auto *session =
        new ProjectSession(project.title, project.slug, project.org, project.type,
                           std::move(project.sections), std::move(project.files),
                           std::move(project.loadedContents), openTabs, AgentMode::Ask, parent);
    session->setLocalURL(project.localURL);
    // Parsed on the loader's thread already: a long manifest takes a while.
    session->files().setParsedManifest(std::move(project.manifest));
    // Work the clone holds but HEAD does not (an autosave never committed, another program's
    // edit): dirty from the start, as a save will commit it. No view exists yet to be told.
    session->files().setDirtyPaths(project.changedSinceHead);
    // The counts made ahead: the first context estimate finds them.
    session->contextFileCounts() = std::move(project.contextFileCounts);
    // The chats file is named after the project and read only once the clone is known.
    session->restoreChat();
    return session;
}

} // namespace ProjectLoader
