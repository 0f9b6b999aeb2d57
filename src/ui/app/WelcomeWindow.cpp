#include "ui/app/WelcomeWindow.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>

#include "core/app/AppState.h"
#include "core/app/ProjectDeletePrompt.h"
#include "core/project/ProjectRef.h"
#include "core/service/AccountSession.h"
#include "ui/app/AccountPendingView.h"
#include "ui/app/AppWindows.h"
#include "ui/app/NewProjectSheet.h"
#include "ui/app/ProjectPickerView.h"
#include "ui/app/SignInView.h"
#include "ui/app/WelcomeProjects.h"
#include "ui/widgets/LiteralText.h"

WelcomeWindow::WelcomeWindow(AccountSession &account, AppState &appState, AppWindows &windows,
                             const ServiceClient &service, QWidget *parent)
    : QMainWindow(parent)
    , m_account(account)
    , m_appState(appState)
    , m_windows(windows)
    , m_service(service)
    , m_projects(new WelcomeProjects(windows, service, this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("welcome"));
    setWindowTitle(QStringLiteral("Slatebox"));
    resize(560, 440);
    m_pages->setMinimumSize(460, 380);
    setCentralWidget(m_pages);

    connect(&m_account, &AccountSession::hasCredentialsChanged, this,
            &WelcomeWindow::runAccountTask);
    connect(&m_account, &AccountSession::credentialsKnownChanged, this,
            &WelcomeWindow::credentialsKnown);
    connect(&m_appState, &AppState::showNewProjectChanged, this,
            &WelcomeWindow::presentNewProjectSheet);
    connect(m_projects, &WelcomeProjects::pendingDeleteChanged, this,
            &WelcomeWindow::presentDeleteConfirmation);
    showAccountPage();
}

WelcomeWindow::~WelcomeWindow() = default;

void WelcomeWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar is not shown anew; only a real show reruns the tasks.
    if (event->spontaneous())
        return;
    if (!m_account.credentialsKnown()) {
        m_contentDue = true;
        return;
    }
    showContent();
}

void WelcomeWindow::showContent()
{
    m_contentDue = false;
    runAccountTask();
    presentNewProjectSheet();
    emit contentShown();
}

void WelcomeWindow::credentialsKnown()
{
    if (m_contentDue && isVisible())
        showContent();
    else
        showAccountPage();
}

void WelcomeWindow::showAccountPage()
{
    // Each page is made the first time it is needed: a launch shows one of them, and the other
    // is not worth its start-up time until the account changes.
    if (!m_account.credentialsKnown()) {
        if (!m_pending) {
            m_pending = new AccountPendingView(m_pages);
            m_pages->addWidget(m_pending);
            // Queued by the view: this runs once its first frame is on screen.
            connect(m_pending, &AccountPendingView::onScreen, &m_account,
                    &AccountSession::loadCredentials);
        }
        m_pages->setCurrentWidget(m_pending);
        return;
    }
    if (m_account.hasCredentials()) {
        if (!m_picker) {
            m_picker = new ProjectPickerView(*m_projects, m_appState, m_pages);
            m_pages->addWidget(m_picker);
        }
        m_pages->setCurrentWidget(m_picker);
        return;
    }
    if (!m_signIn) {
        m_signIn = new SignInView(m_account, m_pages);
        m_pages->addWidget(m_signIn);
    }
    m_pages->setCurrentWidget(m_signIn);
}

void WelcomeWindow::runAccountTask()
{
    // Until the state is known there is nothing to list and no request to withdraw.
    if (!m_account.credentialsKnown())
        return;
    showAccountPage();
    m_projects->cancelRefresh();
    if (m_account.hasCredentials()) {
        m_projects->refresh();
        return;
    }
    m_appState.setShowNewProject(false);
}

void WelcomeWindow::presentNewProjectSheet()
{
    if (!m_appState.showNewProject()) {
        // Asked away from outside (signed out, for one): the sheet goes without a result.
        if (m_newProjectSheet)
            m_newProjectSheet->reject();
        return;
    }
    if (m_newProjectSheet || !isVisible())
        return;
    m_createdRef.reset();
    // A create still under way when the sheet was dismissed ends after `newProjectSheetClosed`:
    // the project exists on the service, so it opens as if the sheet had finished.
    const QPointer<WelcomeWindow> self(this);
    m_newProjectSheet = new NewProjectSheet(
        m_account, m_service,
        [self](const ProjectRef &ref, bool dismissed) {
            if (!self)
                return;
            if (dismissed)
                self->openCreatedProject(ref);
            else
                self->m_createdRef = ref;
        },
        this);
    m_newProjectSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_newProjectSheet->setWindowModality(Qt::WindowModal);
    connect(m_newProjectSheet, &QDialog::finished, this, &WelcomeWindow::newProjectSheetClosed);
    m_newProjectSheet->open();
}

void WelcomeWindow::newProjectSheetClosed()
{
    m_newProjectSheet = nullptr;
    m_appState.setShowNewProject(false);
    const std::optional<ProjectRef> created = std::exchange(m_createdRef, std::nullopt);
    if (created)
        openCreatedProject(*created);
}

void WelcomeWindow::openCreatedProject(const ProjectRef &ref)
{
    m_windows.openProjectWindow(ref);
    m_windows.closeWelcomeWindow();
}

void WelcomeWindow::presentDeleteConfirmation()
{
    const std::optional<CreatedProject> project = m_projects->pendingDelete();
    if (!project || m_deleteConfirmation)
        return;
    QMessageBox *box = LiteralText::messageBox(
        QMessageBox::Warning, ProjectDeletePrompt::title(*project),
        ProjectDeletePrompt::title(*project), ProjectDeletePrompt::message(*project),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("delete-project-confirmation"));
    QPushButton *confirm =
        box->addButton(QStringLiteral("Delete Project"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("delete-project-confirm"));
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("delete-project-cancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_deleteConfirmation = box;
    // Whatever closes the dialog — a button, Escape, the window manager — ends the request;
    // only the destructive button deletes.
    connect(box, &QMessageBox::finished, this, [this, box, confirm, project] {
        const bool confirmed = box->clickedButton() == confirm;
        m_deleteConfirmation = nullptr;
        if (confirmed)
            m_projects->remove(*project);
        else
            m_projects->setPendingDelete(std::nullopt);
    });
    box->open();
}
