#pragma once

#include <exception>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "core/project/ProjectRef.h"
#include "core/service/ServiceClient.h"
#include "ui/app/AppWindows.h"

class AccountSession;
class AppCommands;
class AppState;
class ProjectSession;
class ProjectWindowRoot;
class QuitSignals;
class QWidget;
class QWindow;
class SettingsWindow;
class UpdaterController;
class WelcomeWindow;

// The application object, made once by main after the QApplication: the one account, the
// shared app state, the updater's windows, the menus, the welcome window, the settings window
// (made on demand) and the project windows, one per ProjectRef. It tracks which project window
// has focus, so the project commands act on that window's session.
class SlateboxApp final : public QObject, public AppWindows {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlateboxApp)

public:
    // The environment variable naming a program that opens the sign-in page instead of the
    // desktop's browser; it gets the URL as its one argument.
    static constexpr const char *browserVariable = "SLATEBOX_BROWSER";

    explicit SlateboxApp(QObject *parent = nullptr);
    ~SlateboxApp() override;

    AccountSession &account() const { return *m_account; }
    AppState &appState() const { return *m_appState; }
    AppCommands &commands() const { return *m_commands; }
    WelcomeWindow &welcomeWindow() const { return *m_welcome; }

    // Shows the first window.
    void start();

    // URLs handed to the application (by its launch or a later one): those of the "slatebox"
    // scheme go to DeepLinkCenter, others are ignored; an empty list brings a window forward.
    void openURLs(const QList<QUrl> &urls);
    // Opens the settings window, or brings it forward.
    void showSettings();
    // What closing each open project window does (its dirty files into the clone, its chats
    // stored), for the ways the app ends without closing them: the quit itself, SIGTERM, SIGINT
    // and SIGHUP (which then quit in order), and the session manager's request at logout.
    void storeOpenProjects();

    ProjectWindowRoot *projectWindow(const ProjectRef &ref) const;
    int projectWindowCount() const;
    // The session of the project window that has focus; null when none has.
    ProjectSession *focusedSession() const;

    // Restores the account, then replaces the agent model catalogue with the service's list
    // when it has one. Runs whenever the welcome window's content is shown; never throws.
    QCoro::Task<void> runStartupTask();

    // AppWindows
    void openProjectWindow(const ProjectRef &ref) override;
    void closeProjectWindow(const ProjectRef &ref) override;
    void showWelcomeWindow() override;
    void closeWelcomeWindow() override;

private:
    static void openInBrowser(const QUrl &url);
    void startupTaskFailed(std::exception_ptr error);
    static void bringForward(QWidget &window);
    void forgetProjectWindow(const ProjectRef &ref, const QWidget *window);
    // Follows focus and window activation to the top-level window the user works in.
    void followFocus(QWidget *now);
    void followFocusWindow(QWindow *window);
    void followTopLevel(QWidget *window);
    void setFocusedWindow(ProjectWindowRoot *window);

    // The one way to the service, handed to the windows that call it.
    ServiceClient m_service;
    AccountSession *m_account = nullptr;
    AppState *m_appState = nullptr;
    AppCommands *m_commands = nullptr;
    UpdaterController *m_updaterController = nullptr;
    QuitSignals *m_quitSignals = nullptr;
    WelcomeWindow *m_welcome = nullptr;
    QPointer<SettingsWindow> m_settings;
    // Held as widgets: a window tells forgetProjectWindow it is going from ~QWidget, when it is
    // no longer a ProjectWindowRoot, and a QPointer of that type would cast it to one.
    QHash<ProjectRef, QPointer<QWidget>> m_projectWindows;
    QPointer<QWidget> m_focusedWindow;
};
