#pragma once

#include <optional>

#include <QObject>

#include "core/project/ProjectRef.h"

class ProjectWindowRoot;
class SlateboxApp;

// The project a launch names to open at once (the demo sets SLATEBOX_DEMO_PROJECT=org/slug), so
// a newcomer lands in real work rather than a list. Once signed in and the welcome window has
// listed the projects, it is opened exactly as choosing it there does (cloned first when
// needed), and its window shows the first deliverable's cut. Acts once: a project the listing
// lacks, or a clone that fails, leaves the welcome window as it is.
class StartupProject final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupProject)

public:
    static constexpr const char *variable = "SLATEBOX_DEMO_PROJECT";

    // The ref the variable names, taken out of the environment so no child process inherits it;
    // nothing when it is unset or is not a valid "org/slug".
    static std::optional<ProjectRef> takeFromEnvironment();

    // Watches `app`'s welcome window from now on; made before the app starts.
    StartupProject(ProjectRef ref, SlateboxApp &app, QObject *parent = nullptr);

private:
    enum class Stage { WaitingForListing, Opening, Done };

    void openWhenListed();
    void followOpenedWindow();
    void showFirstCut(ProjectWindowRoot &window);

    ProjectRef m_ref;
    SlateboxApp &m_app;
    Stage m_stage = Stage::WaitingForListing;
};
