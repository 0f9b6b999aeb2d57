#include "core/session/ProjectOpener.h"

#include <utility>

#include "core/base/ProjectError.h"
#include "core/git/GitClient.h"
#include "core/git/GitTasks.h"
#include "core/git/GitThreadPool.h"
#include "core/project/LoadedProject.h"
#include "core/session/ProjectLoader.h"
#include "core/session/ProjectMerge.h"
#include "core/session/ProjectSession.h"
#include "core/session/RecoveryJournal.h"
#include "core/session/RecoveryScan.h"
#include "core/session/SessionSaver.h"
#include "core/tasks/OffThread.h"

namespace {

// A plain function, so the work lambda is never a temporary of a co_await expression.
QCoro::Task<LoadedProject> readAheadLater(const QString &root, const QString &org,
                                          const QString &slug)
{
    return OffThread::run([root, org, slug] { return ProjectLoader::readAhead(root, org, slug); });
}

// Brings the clone up to origin: a fast-forward, or a merge when the clone also has commits of
// its own that never reached the service (a save whose push failed).
GitMergeOutcome catchUpWithOrigin(const QString &root)
{
    const QString branch = QStringLiteral("main");
    if (GitClient::isMerging(root)) {
        GitMergeOutcome stopped;
        stopped.kind = GitMergeOutcome::Kind::Conflicted;
        stopped.conflicts = GitClient::stoppedMergeConflicts(ProjectMerge::mergeFile, root);
        return stopped;
    }
    if (GitClient::fastForwardFromOrigin(root) || !GitClient::hasUnpushedCommits(branch, root))
        return {};
    return GitClient::mergeFromOrigin(branch, ProjectMerge::mergeFile, root);
}

QCoro::Task<GitMergeOutcome> catchUpLater(const QString &root)
{
    return OffThread::run(GitThreadPool::instance(), [root] { return catchUpWithOrigin(root); });
}

void tell(const ProjectOpener::StepObserver &onStep, ProjectOpener::Step step)
{
    if (onStep)
        onStep(step);
}

} // namespace

namespace ProjectOpener {

QCoro::Task<ProjectSession *> open(QString root, ProjectRef ref, StepObserver onStep)
{
    if (!ref.isValid())
        throw ProjectError(ref.validationError());

    tell(onStep, Step::ClearingStaleLocks);
    co_await GitTasks::removeStaleLocks(root);

    tell(onStep, Step::FastForwarding);
    GitMergeOutcome caughtUp;
    try {
        QCoro::Task<GitMergeOutcome> catchingUp = catchUpLater(root);
        caughtUp = co_await std::move(catchingUp);
    } catch (...) {
        // Offline, or blocked by local edits: the clone is read as it is.
    }

    tell(onStep, Step::Reading);
    QCoro::Task<LoadedProject> reading = readAheadLater(root, ref.org, ref.slug);
    LoadedProject project = co_await std::move(reading);

    tell(onStep, Step::RestoringUnsavedWork);
    QCoro::Task<RecoveryScan> scanning = RecoveryJournal::scanLater(root, ref.org, ref.slug);
    const RecoveryScan recovery = co_await std::move(scanning);
    ProjectSession *session = ProjectLoader::fromLoaded(std::move(project));
    session->recoveryJournal().restore(recovery);
    session->saver().awaitDecisions(caughtUp.conflicts);
    co_return session;
}

} // namespace ProjectOpener
