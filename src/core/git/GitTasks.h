#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

// Awaitable forms of the GitClient operations for callers on the UI thread: each runs the
// synchronous operation through OffThread on the git pool (GitThreadPool) with plain values and
// rethrows its GitError on resumption.
namespace GitTasks {

QCoro::Task<void> clone(QString url, QString path);
// A clone of an address the service handed out. Only an address the device token may go to is
// cloned (https, or http to this computer); anything else, such as a local path, file:, ssh: or
// plain http elsewhere, fails with a GitError before anything is made.
QCoro::Task<void> cloneFromService(QString url, QString path);
QCoro::Task<bool> fastForwardFromOrigin(QString clonePath);
// GitStaleLocks::removeStale: what opening a clone does first.
QCoro::Task<QStringList> removeStaleLocks(QString clonePath);
QCoro::Task<void> addAll(QString clonePath);
QCoro::Task<QSet<QString>> statusPaths(QString clonePath);
QCoro::Task<void> commit(QString message, QString clonePath);
QCoro::Task<void> push(QString refspec, QString clonePath);
QCoro::Task<void> createTag(QString name, QString clonePath);
QCoro::Task<QStringList> tags(QString pattern, QString clonePath);
QCoro::Task<QString> headCommit(QString clonePath);
QCoro::Task<QString> logNumstat(int limit, QString clonePath);

} // namespace GitTasks
