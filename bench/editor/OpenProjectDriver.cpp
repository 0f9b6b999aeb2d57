// The open-project benchmark's driver (run offscreen): opens the clone at
// $HOME/Slatebox/bench/load in a project window, as the app does, and prints "opened <rows>"
// once the window has painted its file sidebar filled with the project's rows, then ends at
// once. Its whole run, from exec, is the figure.
#include <cstdio>
#include <cstdlib>

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>

#include "core/app/AppState.h"
#include "core/app/UpdaterModel.h"
#include "core/project/ProjectRef.h"
#include "core/service/AccountSession.h"
#include "ui/app/AppCommands.h"
#include "ui/app/AppWindows.h"
#include "ui/app/FileSidebarView.h"
#include "ui/app/ProjectWindow.h"
#include "ui/app/ProjectWindowRoot.h"

namespace {

class NoWindows final : public AppWindows {
public:
    void openProjectWindow(const ProjectRef &) override {}
    void closeProjectWindow(const ProjectRef &) override {}
    void showWelcomeWindow() override {}
    void closeWelcomeWindow() override {}
};

// Ends the run after the first paint of a sidebar that holds rows.
class FilledSidebarProbe final : public QObject {
public:
    explicit FilledSidebarProbe(ProjectWindowRoot &window)
        : m_window(window)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool painted = QObject::eventFilter(watched, event);
        if (event->type() != QEvent::Paint || !m_window.projectWindow())
            return painted;
        FileSidebarView *sidebar = m_window.projectWindow()->sidebar();
        if (watched != sidebar->viewport() || sidebar->model()->rowCount() == 0)
            return painted;
        // Let the paint happen first, then end without tearing the window down.
        QMetaObject::invokeMethod(
            this,
            [sidebar] {
                std::printf("opened %d\n", sidebar->model()->rowCount());
                std::fflush(stdout);
                std::_Exit(0);
            },
            Qt::QueuedConnection);
        return painted;
    }

private:
    ProjectWindowRoot &m_window;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    AccountSession account([](const QUrl &) {});
    AppState state;
    NoWindows windows;
    AppCommands commands(account, state, UpdaterModel::shared(), windows);
    ProjectRef ref{QStringLiteral("bench"), QStringLiteral("load")};
    auto *window = new ProjectWindowRoot(ref, commands);
    FilledSidebarProbe probe(*window);
    application.installEventFilter(&probe);
    QObject::connect(window, &ProjectWindowRoot::loadFinished, [window] {
        if (!window->projectWindow()) {
            std::fprintf(stderr, "open-project: the project did not open\n");
            std::_Exit(1);
        }
    });
    window->show();
    return application.exec();
}
