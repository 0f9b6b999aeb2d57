/*
 * Builds a project window, waits for its load, then opens a deliverable through the window's
 * session; cutOf reads the editor pane's content back as a CutView.
 */
#include "ui/support/CutWindow.h"

#include <QSignalSpy>

#include "core/session/ProjectSession.h"
#include "ui/app/ProjectWindow.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/cut/CutView.h"
#include "ui/editor/EditorPaneView.h"

namespace CutWindow {

std::unique_ptr<ProjectWindowRoot> open(const ProjectRef &ref, AppCommands &commands,
                                        const QString &deliverable)
{
    auto window = std::make_unique<ProjectWindowRoot>(ref, commands);
    // With delete-on-close off, closing the window in a test leaves the object to the unique_ptr.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // The spy exists before show(), so a load that finishes during show() is still recorded; the
    // wait's result is not checked.
    QSignalSpy finished(window.get(), &ProjectWindowRoot::loadFinished);
    window->show();
    if (window->isLoading())
        finished.wait(10000);
    // Without a session, no deliverable is opened.
    if (ProjectSession *session = window->session())
        session->open(deliverable);
    return window;
}

CutView *cutOf(ProjectWindowRoot &window)
{
    if (!window.projectWindow())
        return nullptr;
    return qobject_cast<CutView *>(window.projectWindow()->editorPane()->content());
}

} // namespace CutWindow
