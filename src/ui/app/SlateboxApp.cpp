#include "ui/app/SlateboxApp.h"

#include <exception>
#include <utility>

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QSessionManager>
#include <QWidget>
#include <QWindow>

#include "core/app/AppState.h"
#include "core/app/UpdaterModel.h"
#include "core/platform/DesktopNotifier.h"
#include "core/platform/QuitSignals.h"
#include "core/service/AccountSession.h"
#include "core/service/AgentModel.h"
#include "core/service/DeepLinkCenter.h"
#include "core/service/SlateboxAPI.h"
#include "core/tasks/OwnedTask.h"
#include "ui/app/AppCommands.h"
#include "ui/app/ProjectNotifications.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/app/SettingsWindow.h"
#include "ui/app/UpdaterController.h"
#include "ui/app/WelcomeWindow.h"

SlateboxApp::SlateboxApp(QObject *parent)
    : QObject(parent)
    , m_account(new AccountSession(&SlateboxApp::openInBrowser, this))
    , m_appState(new AppState(this))
    , m_commands(new AppCommands(*m_account, *m_appState, UpdaterModel::shared(), *this, this))
    , m_updaterController(new UpdaterController(UpdaterModel::shared(), this))
    , m_quitSignals(new QuitSignals(this))
{
    m_welcome = new WelcomeWindow(*m_account, *m_appState, *this, m_service);
    m_welcome->setWindowTitle(u"Slatebox"_qs);
    m_welcome->resize(560, 440);
    // The menus offer the account's commands (Sign In or Sign Out), so they come with its state:
    // when the keychain is still to be read, after the welcome window's first frame.
    if (m_account->credentialsKnown()) {
        m_commands->installMenuBar(*m_welcome);
    } else {
        connect(
            m_account, &AccountSession::credentialsKnownChanged, this,
            [this] { m_commands->installMenuBar(*m_welcome); }, Qt::SingleShotConnection);
    }
    connect(m_welcome, &WelcomeWindow::contentShown, this,
            [this] { OwnedTask::start(this, runStartupTask(), &SlateboxApp::startupTaskFailed); });

    connect(m_commands, &AppCommands::settingsRequested, this, &SlateboxApp::showSettings);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { followFocus(now); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &SlateboxApp::followFocusWindow);

    connect(qApp, &QCoreApplication::aboutToQuit, this, &SlateboxApp::storeOpenProjects);
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager &) { storeOpenProjects(); });
    connect(m_quitSignals, &QuitSignals::received, this, [this] {
        storeOpenProjects();
        QApplication::quit();
    });
}

SlateboxApp::~SlateboxApp()
{
    // Windows have no parent (each is a top-level window); they go with the application object.
    // Taken out first: each deletion tells forgetProjectWindow, which edits the map.
    const auto projectWindows = std::exchange(m_projectWindows, {});
    for (const QPointer<QWidget> &window : projectWindows)
        delete window.data();
    delete m_settings.data();
    delete m_welcome;
}

void SlateboxApp::start()
{
    showWelcomeWindow();
}

void SlateboxApp::openInBrowser(const QUrl &url)
{
    const QString program = qEnvironmentVariable(browserVariable);
    if (!program.isEmpty())
        QProcess::startDetached(program, {url.toString()});
    else
        QDesktopServices::openUrl(url);
}

void SlateboxApp::openURLs(const QList<QUrl> &urls)
{
    if (urls.isEmpty()) {
        if (m_focusedWindow)
            bringForward(*m_focusedWindow);
        else
            showWelcomeWindow();
        return;
    }
    DeepLinkCenter::instance().openURLs(urls);
}

QCoro::Task<void> SlateboxApp::runStartupTask()
{
    QPointer<SlateboxApp> self(this);
    try {
        co_await m_account->restore();
        if (!self)
            co_return;
        const QList<AgentModel> models = co_await m_service.api().agentModels();
        // An empty answer keeps the catalogue: the model menu must never be left empty.
        if (self && !models.isEmpty())
            AgentModel::refresh(models);
    } catch (const std::exception &) {
        // Offline or refused: the built-in catalogue stays and nothing is shown.
    }
}

void SlateboxApp::startupTaskFailed(std::exception_ptr error)
{
    // The task keeps the built-in catalogue on every failure it knows; this is anything else.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        qWarning("The start-up task failed: %s", failure.what());
    } catch (...) {
        qWarning("The start-up task failed");
    }
}

void SlateboxApp::storeOpenProjects()
{
    for (const QPointer<QWidget> &window : std::as_const(m_projectWindows)) {
        if (auto *root = qobject_cast<ProjectWindowRoot *>(window.data()))
            root->storeUnsavedWork();
    }
}

void SlateboxApp::showSettings()
{
    if (!m_settings) {
        m_settings = new SettingsWindow(UpdaterModel::shared());
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
        m_settings->setWindowTitle(u"Settings"_qs);
    }
    bringForward(*m_settings);
}

ProjectWindowRoot *SlateboxApp::projectWindow(const ProjectRef &ref) const
{
    return static_cast<ProjectWindowRoot *>(m_projectWindows.value(ref).data());
}

int SlateboxApp::projectWindowCount() const
{
    return int(m_projectWindows.size());
}

ProjectSession *SlateboxApp::focusedSession() const
{
    return m_commands->focusedSession();
}

void SlateboxApp::openProjectWindow(const ProjectRef &ref)
{
    if (ProjectWindowRoot *open = projectWindow(ref)) {
        bringForward(*open);
        return;
    }
    auto *window = new ProjectWindowRoot(ref, *m_commands, nullptr, m_service);
    ProjectNotifications::attach(*window, DesktopNotifier::current());
    m_projectWindows.insert(ref, window);
    // Converted while the window is whole: it may be told of as it is being destroyed.
    const QWidget *widget = window;
    connect(window, &QObject::destroyed, this,
            [this, ref, widget] { forgetProjectWindow(ref, widget); });
    connect(window, &ProjectWindowRoot::closed, this,
            [this, ref, widget] { forgetProjectWindow(ref, widget); });
    connect(window, &ProjectWindowRoot::sessionChanged, this, [this, window] {
        if (m_focusedWindow == window)
            m_commands->setFocusedSession(window->session());
    });
    bringForward(*window);
}

void SlateboxApp::closeProjectWindow(const ProjectRef &ref)
{
    const QPointer<ProjectWindowRoot> window = projectWindow(ref);
    if (!window)
        return;
    window->close();
    // Closing only schedules the delete; the session writes its chats once more as it goes, and
    // a caller removing them next must come after that.
    delete window.data();
}

void SlateboxApp::forgetProjectWindow(const ProjectRef &ref, const QWidget *window)
{
    // A newer window of the same ref may already hold the key.
    const auto found = m_projectWindows.constFind(ref);
    if (found != m_projectWindows.cend() && (found->isNull() || *found == window))
        m_projectWindows.remove(ref);
    if (m_focusedWindow.isNull() || m_focusedWindow == window)
        setFocusedWindow(nullptr);
}

void SlateboxApp::showWelcomeWindow()
{
    bringForward(*m_welcome);
}

void SlateboxApp::closeWelcomeWindow()
{
    m_welcome->close();
}

void SlateboxApp::bringForward(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

void SlateboxApp::followFocus(QWidget *now)
{
    if (now)
        followTopLevel(now->window());
}

void SlateboxApp::followTopLevel(QWidget *window)
{
    // A menu or tooltip popping up over a project window leaves that window's commands as
    // they are.
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return;
    setFocusedWindow(qobject_cast<ProjectWindowRoot *>(window));
}

void SlateboxApp::followFocusWindow(QWindow *window)
{
    if (!window)
        return;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) {
            followTopLevel(widget);
            return;
        }
    }
}

void SlateboxApp::setFocusedWindow(ProjectWindowRoot *window)
{
    m_focusedWindow = window;
    m_commands->setFocusedSession(window ? window->session() : nullptr);
}
