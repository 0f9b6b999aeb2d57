#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class AccountSession;
class AppState;
class AppWindows;
class ProjectSession;
class QAction;
class QMainWindow;
class QMenu;
class QString;
class UpdaterModel;

// The menu bar every main window carries, built from one set of shared actions so that titles,
// enablement and shortcuts change in every window at once. The actions follow the account, the
// updater and the session of the focused project window (set by the application object).
class AppCommands final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppCommands)

public:
    enum class Command {
        CheckForUpdates,
        Settings,
        SignOut,
        SignIn,
        CreateAccount,
        Quit,
        NewProject,
        OpenProject,
        Save,
        ShowInFileManager,
        ExportCut,
        Open,
        Delete,
        CloseWindow,
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        SelectAll,
        Find,
        FindAndReplace,
        FindNext,
        FindPrevious,
        UseSelectionForFind,
        ToggleAgent,
    };

    AppCommands(AccountSession &account, AppState &appState, UpdaterModel &updater,
                AppWindows &windows, QObject *parent = nullptr);
    ~AppCommands() override;

    QAction *action(Command command) const { return m_actions.value(command); }
    // Gives `window` its own menu bar holding the shared actions.
    void installMenuBar(QMainWindow &window);

    ProjectSession *focusedSession() const;
    // The session the project commands act on; null when no project window has focus.
    void setFocusedSession(ProjectSession *session);

signals:
    void settingsRequested();

private:
    QAction *make(Command command, const QString &text, const QString &objectName);
    void createActions();
    void connectActions();
    void fillApplicationMenu(QMenu &menu);
    // Puts exactly the account items that apply into `menu`, after "Settings…": a hidden item
    // would still be listed to a screen reader.
    void placeAccountActions(QMenu &menu) const;
    void fillFileMenu(QMenu &menu) const;
    void fillEditMenu(QMenu &menu) const;
    void fillViewMenu(QMenu &menu) const;

    void updateAccountCommands();
    void updateProjectCommands();

    void saveFocused();
    void revealActiveItem();
    void exportActiveCut();
    void openActiveItem();
    void deleteActiveItem();
    // Shows a failure of a command on the active item over the window that ran it.
    void showFailure(const QString &message) const;

    AccountSession &m_account;
    AppState &m_appState;
    UpdaterModel &m_updater;
    AppWindows &m_windows;
    QHash<Command, QAction *> m_actions;
    // One application menu per window's menu bar.
    QList<QPointer<QMenu>> m_applicationMenus;
    QPointer<ProjectSession> m_session;
    QList<QMetaObject::Connection> m_sessionConnections;
};
