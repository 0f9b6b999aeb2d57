/*
 * Opens the project a launch names as soon as the welcome window has listed it, then shows its
 * first deliverable. The constructor hooks two WelcomeProjects signals: openWhenListed waits for a
 * finished listing with no error and moves the stage from WaitingForListing to Opening or Done,
 * and followOpenedWindow waits until no clone runs, then finds the project's window. showFirstCut
 * runs at once or on the window's loadFinished and opens the first deliverable's folder in its
 * session. The stage only moves forward, so signals after Done change nothing.
 */
#include "ui/app/StartupProject.h"

#include <QStringList>

#include "core/base/ProjectLayout.h"
#include "core/project/ShowManifest.h"
#include "core/session/ProjectSession.h"
#include "ui/app/ProjectListModel.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/app/SlateboxApp.h"
#include "ui/app/WelcomeProjects.h"
#include "ui/app/WelcomeWindow.h"

std::optional<ProjectRef> StartupProject::takeFromEnvironment()
{
    // Unset before the value is checked, so even a malformed value leaves the environment. An
    // unset variable reads as an empty string, which splits into one empty part and yields
    // nothing.
    const QString value = qEnvironmentVariable(variable);
    qunsetenv(variable);
    // "acme/demo" gives two parts and a ref; "acme" or "a/b/c" give one or three parts and
    // nothing.
    const QStringList parts = value.split(u'/');
    if (parts.size() != 2)
        return std::nullopt;
    const ProjectRef ref{parts[0], parts[1]};
    return ref.isValid() ? std::make_optional(ref) : std::nullopt;
}

StartupProject::StartupProject(ProjectRef ref, SlateboxApp &app, QObject *parent)
    : QObject(parent)
    , m_ref(std::move(ref))
    , m_app(app)
{
    WelcomeProjects &projects = app.welcomeWindow().projects();
    connect(&projects, &WelcomeProjects::loadingChanged, this, &StartupProject::openWhenListed);
    connect(&projects, &WelcomeProjects::openingSlugChanged, this,
            &StartupProject::followOpenedWindow);
}

// A failed listing is no answer yet: the next one (after a retry or a sign-in) decides.
void StartupProject::openWhenListed()
{
    const WelcomeProjects &projects = m_app.welcomeWindow().projects();
    if (m_stage != Stage::WaitingForListing || projects.isLoading() || projects.errorMessage())
        return;
    for (const CreatedProject &project : projects.model().projects()) {
        if (project.org == m_ref.org && project.slug == m_ref.slug) {
            m_stage = Stage::Opening;
            m_app.welcomeWindow().projects().open(project);
            // Called directly because a project already cloned opens at once without ever setting
            // the opening slug, so no openingSlugChanged would follow.
            followOpenedWindow();
            return;
        }
    }
    // A finished listing without the project ends the wait for good.
    m_stage = Stage::Done;
}

// The open is over once no clone runs; a window is there unless the clone failed.
void StartupProject::followOpenedWindow()
{
    // A slug still set means the clone runs; the next openingSlugChanged comes back here.
    if (m_stage != Stage::Opening || m_app.welcomeWindow().projects().openingSlug())
        return;
    m_stage = Stage::Done;
    ProjectWindowRoot *window = m_app.projectWindow(m_ref);
    if (!window)
        return;
    // A window still loading, or without a session yet, gets its cut once loadFinished fires.
    if (!window->isLoading() && window->session()) {
        showFirstCut(*window);
        return;
    }
    connect(
        window, &ProjectWindowRoot::loadFinished, this, [this, window] { showFirstCut(*window); },
        Qt::SingleShotConnection);
}

void StartupProject::showFirstCut(ProjectWindowRoot &window)
{
    ProjectSession *session = window.session();
    if (!session)
        return;
    const auto manifest = session->files().manifest();
    // No manifest or no deliverables leaves the window as it opened.
    if (!manifest || manifest->deliverables.isEmpty())
        return;
    session->open(ProjectLayout::deliverableFolder(manifest->deliverables.first().slug));
}
