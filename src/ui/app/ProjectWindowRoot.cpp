#include "ui/app/ProjectWindowRoot.h"

#include <exception>
#include <utility>

#include <QCloseEvent>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "core/base/UserFacingError.h"
#include "core/git/GitTasks.h"
#include "core/project/LoadedProject.h"
#include "core/project/ProjectLoader.h"
#include "core/session/ProjectLoader.h"
#include "core/session/ProjectSession.h"
#include "core/tasks/OffThread.h"
#include "ui/app/AppCommands.h"
#include "ui/app/ProjectLoadErrorView.h"
#include "ui/app/ProjectWindow.h"

namespace {

// A plain function, so the work lambda is never a temporary of a co_await expression.
QCoro::Task<LoadedProject> readOffThread(const ProjectRef &ref)
{
    return OffThread::run([root = ref.localURL(), org = ref.org, slug = ref.slug] {
        return ProjectLoader::readAhead(root, org, slug);
    });
}

QWidget *centred(QWidget *child, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

} // namespace

ProjectWindowRoot::ProjectWindowRoot(ProjectRef ref, AppCommands &commands, QWidget *parent)
    : QMainWindow(parent)
    , m_ref(std::move(ref))
{
    setObjectName(u"project-window"_qs);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1280, 800);
    setWindowTitle(m_ref.slug);
    commands.installMenuBar(*this);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"project-loading"_qs);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(160);

    m_error = new ProjectLoadErrorView(this);
    m_error->setObjectName(u"project-load-error"_qs);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(centred(m_progress, m_pages));
    m_pages->addWidget(m_error);
    setCentralWidget(m_pages);

    if (!m_ref.isValid()) {
        showError(m_ref.validationError());
        return;
    }
    showLoading();
    QCoro::connect(load(QPointer<ProjectWindowRoot>(this), m_ref), this, [] {});
}

ProjectWindowRoot::~ProjectWindowRoot() = default;

ProjectSession *ProjectWindowRoot::session() const
{
    return m_session.data();
}

QCoro::Task<void> ProjectWindowRoot::load(QPointer<ProjectWindowRoot> window, ProjectRef ref)
{
    // Locks a killed run left in the clone would fail every save of this window.
    co_await GitTasks::removeStaleLocks(ref.localURL());
    if (!window)
        co_return;
    try {
        co_await GitTasks::fastForwardFromOrigin(ref.localURL());
    } catch (...) {
        // Offline, diverged or blocked by local edits: the clone is read as it is.
    }
    if (!window)
        co_return;
    try {
        LoadedProject project = co_await readOffThread(ref);
        if (window)
            window->showSession(ProjectLoader::fromLoaded(std::move(project), window));
    } catch (const UserFacingError &error) {
        if (window)
            window->showError(error.message());
    } catch (const std::exception &error) {
        if (window)
            window->showError(UserFacingError::describe(error));
    }
}

void ProjectWindowRoot::showLoading()
{
    m_loading = true;
    m_progress->setAccessibleName(u"Opening "_qs + m_ref.org + u'/' + m_ref.slug + u"…"_qs);
    m_pages->setCurrentIndex(0);
}

void ProjectWindowRoot::showError(const QString &message)
{
    m_error->setError(u"Can’t open "_qs + m_ref.org + u'/' + m_ref.slug, message);
    m_pages->setCurrentWidget(m_error);
    finishLoading();
}

void ProjectWindowRoot::showSession(ProjectSession *session)
{
    m_session = session;
    setWindowTitle(session->windowTitle());
    connect(session, &ProjectSession::titleChanged, this,
            [this] { setWindowTitle(m_session->windowTitle()); });
    m_content = new ProjectWindow(*session, m_pages);
    m_pages->addWidget(m_content);
    m_pages->setCurrentWidget(m_content);
    emit sessionChanged();
    finishLoading();
}

void ProjectWindowRoot::finishLoading()
{
    m_loading = false;
    emit loadFinished();
}

void ProjectWindowRoot::closeEvent(QCloseEvent *event)
{
    if (m_session) {
        // Unsaved edits stay on disk for the next save; the chats are written now rather than
        // after a debounce that would never fire.
        m_session->autosaveToDisk();
        m_session->persistChatNow();
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
