#include "core/session/ProjectLoader.h"

#include "core/agent/ContextEstimate.h"
#include "core/project/ProjectLoader.h"
#include "core/session/ProjectSession.h"
#include "core/session/ProjectSessionAccess.h"

namespace ProjectLoader {

ProjectSession *load(const QString &root, const QString &org, const QString &slug, QObject *parent)
{
    return fromLoaded(ProjectLoader::read(root, org, slug), parent);
}

LoadedProject readAhead(const QString &root, const QString &org, const QString &slug)
{
    LoadedProject project = ProjectLoader::read(root, org, slug);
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
    ProjectSessionAccess::setLocalURL(*session, project.localURL);
    // Parsed on the loader's thread already: a long manifest takes a while.
    ProjectSessionAccess::setParsedManifest(*session, std::move(project.manifest));
    // The counts made ahead: the first context estimate finds them.
    session->contextFileCounts() = std::move(project.contextFileCounts);
    // The chats file is named after the project and read only once the clone is known.
    session->restoreChat();
    return session;
}

} // namespace ProjectLoader
