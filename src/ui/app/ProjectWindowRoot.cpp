/*
 * Opens one project and shows where that stands. The constructor builds a stack whose first page
 * is a centred, indeterminate progress bar and whose second is the error view, then starts the
 * static load coroutine. The coroutine reports each opener step to showStep, and on success gives
 * the session to showSession, which adds the ProjectWindow as a third page. An exception reaches
 * loadFailed, which shows the error page. Both endings go through finishLoading. storeUnsavedWork
 * runs from closeEvent and is public for the app's other ways of ending.
 */
#include "ui/app/ProjectWindowRoot.h"

#include <exception>
#include <utility>

#include <QCloseEvent>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "core/base/UserFacingError.h"
#include "core/session/ProjectOpener.h"
#include "core/session/ProjectSession.h"
#include "core/session/RecoveryJournal.h"
#include "core/tasks/OwnedTask.h"
#include "ui/app/AppCommands.h"
#include "ui/app/ProjectLoadErrorView.h"
#include "ui/app/ProjectWindow.h"

namespace {

// What the progress indicator tells a screen reader while the project opens.
QString stepText(ProjectOpener::Step step)
{
    // A value outside the listed steps falls through to the empty description after the switch.
    switch (step) {
    case ProjectOpener::Step::ClearingStaleLocks:
        return u"Clearing what an earlier run left behind"_qs;
    case ProjectOpener::Step::FastForwarding:
        return u"Bringing the clone up to date"_qs;
    case ProjectOpener::Step::Reading:
        return u"Reading the project"_qs;
    case ProjectOpener::Step::RestoringUnsavedWork:
        return u"Restoring unsaved changes"_qs;
    }
    return {};
}

// The stretches above and below keep the child in the vertical middle, and AlignHCenter keeps it
// in the horizontal middle.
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

ProjectWindowRoot::ProjectWindowRoot(ProjectRef ref, AppCommands &commands, QWidget *parent,
                                     ServiceClient service)
    : QMainWindow(parent)
    , m_ref(std::move(ref))
    , m_service(std::move(service))
{
    setObjectName(u"project-window"_qs);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1280, 800);
    setWindowTitle(m_ref.slug);
    commands.installMenuBar(*this);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"project-loading"_qs);
    // A range of 0 to 0 makes Qt draw a busy bar with no amount.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(160);

    m_error = new ProjectLoadErrorView(this);
    m_error->setObjectName(u"project-load-error"_qs);

    // Page order matters: showLoading picks index 0, so the progress page must be added first.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(centred(m_progress, m_pages));
    m_pages->addWidget(m_error);
    setCentralWidget(m_pages);

    showLoading();
    // The coroutine gets a QPointer rather than this, so it can tell the window was deleted while
    // opening ran. loadFailed is given as the handler for a failed task.
    OwnedTask::start(this, load(QPointer<ProjectWindowRoot>(this), m_ref),
                     &ProjectWindowRoot::loadFailed);
}

ProjectWindowRoot::~ProjectWindowRoot() = default;

ProjectSession *ProjectWindowRoot::session() const
{
    return m_session.data();
}

QCoro::Task<void> ProjectWindowRoot::load(QPointer<ProjectWindowRoot> window, ProjectRef ref)
{
    // The opener the tests and the crash runs drive; the window only shows where it is.
    const auto shownStep = [window](ProjectOpener::Step step) {
        if (window)
            window->showStep(step);
    };
    QCoro::Task<ProjectSession *> opening = ProjectOpener::open(ref.localURL(), ref, shownStep);
    ProjectSession *session = co_await std::move(opening);
    // With the window gone, nothing takes the session, so it is deleted here.
    if (!window) {
        delete session;
        co_return;
    }
    // The session is a child of the window and goes with it; m_session is a QPointer, so session()
    // then returns null instead of dangling.
    session->setParent(window);
    window->showSession(session);
}

void ProjectWindowRoot::loadFailed(std::exception_ptr error)
{
    // The exception is rethrown to pick the message by type: a UserFacingError's own message, a
    // description of any other std::exception, and a fixed text for anything else.
    try {
        std::rethrow_exception(error);
    } catch (const UserFacingError &failure) {
        showError(failure.message());
    } catch (const std::exception &failure) {
        showError(UserFacingError::describe(failure));
    } catch (...) {
        showError(u"unknown error"_qs);
    }
}

void ProjectWindowRoot::showLoading()
{
    m_loading = true;
    // For example, org "acme" and slug "reel" give "Opening acme/reel…".
    m_progress->setAccessibleName(u"Opening "_qs + m_ref.org + u'/' + m_ref.slug + u"…"_qs);
    m_pages->setCurrentIndex(0);
}

void ProjectWindowRoot::showStep(ProjectOpener::Step step)
{
    // Every step is kept in order, while the description only ever names the latest.
    m_openingSteps.append(step);
    m_progress->setAccessibleDescription(stepText(step));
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
    // From here on the title follows the session's own title.
    connect(session, &ProjectSession::titleChanged, this,
            [this] { setWindowTitle(m_session->windowTitle()); });
    m_content = new ProjectWindow(*session, m_pages, m_service);
    m_pages->addWidget(m_content);
    m_pages->setCurrentWidget(m_content);
    // sessionChanged comes before loadFinished, so a loadFinished listener already sees the
    // session.
    emit sessionChanged();
    finishLoading();
}

void ProjectWindowRoot::finishLoading()
{
    m_loading = false;
    emit loadFinished();
}

void ProjectWindowRoot::storeUnsavedWork()
{
    // Before a load succeeds, or after it failed, there is no session and nothing to store.
    if (!m_session)
        return;
    // Unsaved edits stay on disk for the next save; the chats are written now rather than
    // after a debounce that would never fire; the journal's entries of what the autosave wrote
    // are gone before this returns.
    m_session->autosaveToDisk();
    m_session->persistChatNow();
    m_session->recoveryJournal().waitForWrites();
}

void ProjectWindowRoot::closeEvent(QCloseEvent *event)
{
    // This runs before the base handler, so the work is stored even if the close is then refused.
    storeUnsavedWork();
    QMainWindow::closeEvent(event);
    // closed is only sent for an accepted close; WA_DeleteOnClose then deletes the window.
    if (event->isAccepted())
        emit closed();
}
