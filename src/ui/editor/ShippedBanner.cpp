/*
 * Adds a Start Revision button to the read-only banner, which asks the session to start a revision
 * of the file. A click runs `revise` as an OwnedTask tied to this banner. `revise` holds the
 * session through a QPointer, so it does nothing if the session is gone, and it swallows the
 * exceptions startRevision throws. Anything that still reaches the task goes to revisionFailed,
 * which only logs it.
 */
#include "ui/editor/ShippedBanner.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include <qcoro/qcorotask.h>

#include "core/base/UserFacingError.h"
#include "core/session/ProjectSession.h"
#include "core/tasks/OwnedTask.h"

using namespace Qt::StringLiterals;

namespace {

// The banner says nothing about a failure: the file simply stays read-only.
QCoro::Task<void> revise(QPointer<ProjectSession> session, QString path)
{
    // Checked before awaiting, because a session destroyed before the task runs leaves this
    // pointer null.
    if (!session)
        co_return;
    try {
        co_await session->startRevision(std::move(path));
    } catch (const UserFacingError &) {
    } catch (const std::exception &) {
    }
}

} // namespace

ShippedBanner::ShippedBanner(ProjectSession &session, const QString &path, QWidget *parent)
    : ReadOnlyBanner(tr("Shipped — read-only"), parent)
    , m_session(session)
    , m_path(path)
    , m_revise(new QPushButton(tr("Start Revision…"), this))
{
    setObjectName(u"shipped-banner"_s);
    m_revise->setObjectName(u"start-revision"_s);
    row()->addWidget(m_revise);
    connect(m_revise, &QPushButton::clicked, this, &ShippedBanner::startRevision);
}

void ShippedBanner::startRevision()
{
    // The path is copied into the coroutine's frame, because coroutine parameters taken by value
    // are copied into it.
    OwnedTask::start(this, revise(QPointer<ProjectSession>(&m_session), m_path),
                     &ShippedBanner::revisionFailed);
}

void ShippedBanner::revisionFailed(std::exception_ptr error)
{
    // `revise` keeps the session's own failures to itself; this is anything else.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        qWarning("Starting a revision failed: %s", failure.what());
    } catch (...) {
        // Reached for a thrown value that does not derive from std::exception, which has no
        // message to print.
        qWarning("Starting a revision failed");
    }
}
