#pragma once

#include <optional>

#include <QMainWindow>
#include <QPointer>

#include "core/project/ProjectRef.h"

class AccountPendingView;
class AccountSession;
class AppState;
class AppWindows;
class NewProjectSheet;
class ProjectPickerView;
class QMessageBox;
class QStackedWidget;
class ServiceClient;
class SignInView;
class WelcomeProjects;

// The window work starts in: the sign-in screen while signed out, the user's projects on the
// service once signed in, and neither while the keychain has not answered yet (it is read once
// the first frame is on screen). Opening a project opens its window and closes this one.
class WelcomeWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WelcomeWindow)

public:
    // `service` is the application's way to the service; it outlives the window.
    WelcomeWindow(AccountSession &account, AppState &appState, AppWindows &windows,
                  const ServiceClient &service, QWidget *parent = nullptr);
    ~WelcomeWindow() override;

    // The listed projects and the open and delete actions the project list uses.
    WelcomeProjects &projects() const { return *m_projects; }

signals:
    // The window's content was shown (first show, or shown again after being closed), once the
    // account's state is known: the application runs its start-up task on it.
    void contentShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showContent();
    void credentialsKnown();
    void showAccountPage();
    // Lists the projects when signed in; when signed out, withdraws a new-project request.
    void runAccountTask();
    void presentNewProjectSheet();
    void newProjectSheetClosed();
    // A project the sheet made: opened in its own window, which replaces the welcome window.
    void openCreatedProject(const ProjectRef &ref);
    void presentDeleteConfirmation();

    AccountSession &m_account;
    AppState &m_appState;
    AppWindows &m_windows;
    const ServiceClient &m_service;
    WelcomeProjects *m_projects;
    QStackedWidget *m_pages;
    // Made on first need (see showAccountPage).
    AccountPendingView *m_pending = nullptr;
    SignInView *m_signIn = nullptr;
    ProjectPickerView *m_picker = nullptr;
    QPointer<NewProjectSheet> m_newProjectSheet;
    QPointer<QMessageBox> m_deleteConfirmation;
    // The project the new-project sheet created; opened once the sheet has closed.
    std::optional<ProjectRef> m_createdRef;
    // Shown while the account's state was not known: the content follows once it is.
    bool m_contentDue = false;
};
