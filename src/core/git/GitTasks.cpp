/*
 * Wraps each GitClient call, and stale-lock removal, in a coroutine task by handing it to
 * OffThread::run with the shared GitThreadPool, so the library's blocking work is queued on that
 * pool. Each lambda captures its arguments by value, and the functions take them by value.
 */
#include "core/git/GitTasks.h"

#include "core/base/GitError.h"
#include "core/git/GitClient.h"
#include "core/git/GitRemoteCallbacks.h"
#include "core/git/GitStaleLocks.h"
#include "core/git/GitThreadPool.h"
#include "core/tasks/OffThread.h"

namespace GitTasks {

// url and path are copied into the lambda because the pool thread may run it after this call has
// returned.
QCoro::Task<void> clone(QString url, QString path)
{
    return OffThread::run(GitThreadPool::instance(), [url, path] { GitClient::clone(url, path); });
}

QCoro::Task<void> cloneFromService(QString url, QString path)
{
    // A service URL that may not receive the device token (neither https nor loopback) is refused
    // with GitError here, before any clone is queued.
    if (!GitRemoteCallbacks::mayReceiveToken(url)) {
        throw GitError(u"git clone: the service gave an address that is not https: "_qs + url);
    }
    co_await clone(std::move(url), std::move(path));
}

QCoro::Task<bool> fastForwardFromOrigin(QString clonePath)
{
    return OffThread::run(GitThreadPool::instance(),
                          [clonePath] { return GitClient::fastForwardFromOrigin(clonePath); });
}

// Never throws (see GitStaleLocks::removeStale); the list names the lock files it removed, and is
// empty when none were stale or the clone has no .git folder.
QCoro::Task<QStringList> removeStaleLocks(QString clonePath)
{
    return OffThread::run(GitThreadPool::instance(),
                          [clonePath] { return GitStaleLocks::removeStale(clonePath); });
}

QCoro::Task<void> addAll(QString clonePath)
{
    return OffThread::run(GitThreadPool::instance(), [clonePath] { GitClient::addAll(clonePath); });
}

QCoro::Task<QSet<QString>> statusPaths(QString clonePath)
{
    return OffThread::run(GitThreadPool::instance(),
                          [clonePath] { return GitClient::statusPaths(clonePath); });
}

QCoro::Task<void> commit(QString message, QString clonePath)
{
    return OffThread::run(GitThreadPool::instance(),
                          [message, clonePath] { GitClient::commit(message, clonePath); });
}

QCoro::Task<void> push(QString refspec, QString clonePath)
{
    return OffThread::run(GitThreadPool::instance(),
                          [refspec, clonePath] { GitClient::push(refspec, clonePath); });
}

QCoro::Task<void> createTag(QString name, QString clonePath)
{
    return OffThread::run(GitThreadPool::instance(),
                          [name, clonePath] { GitClient::createTag(name, clonePath); });
}

QCoro::Task<QStringList> tags(QString pattern, QString clonePath)
{
    return OffThread::run(GitThreadPool::instance(),
                          [pattern, clonePath] { return GitClient::tags(pattern, clonePath); });
}

QCoro::Task<QString> headCommit(QString clonePath)
{
    return OffThread::run(GitThreadPool::instance(),
                          [clonePath] { return GitClient::headCommit(clonePath); });
}

QCoro::Task<QString> logNumstat(int limit, QString clonePath)
{
    return OffThread::run(GitThreadPool::instance(),
                          [limit, clonePath] { return GitClient::logNumstat(limit, clonePath); });
}

} // namespace GitTasks
