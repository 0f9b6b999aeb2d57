#pragma once

#include <memory>

#include <QString>

#include "core/project/ProjectRef.h"

class AppCommands;
class CutView;
class ProjectWindowRoot;

// A project window on a service project with one deliverable's cut open, as the cut tests
// drive it.
namespace CutWindow {

// Opens the window on `ref`, waits for its load, then opens `deliverable`'s cut.
std::unique_ptr<ProjectWindowRoot> open(const ProjectRef &ref, AppCommands &commands,
                                        const QString &deliverable);
// The cut in the window's editor pane; null while another tab or nothing is shown.
CutView *cutOf(ProjectWindowRoot &window);

} // namespace CutWindow
