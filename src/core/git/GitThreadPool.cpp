#include "core/git/GitThreadPool.h"

#include <algorithm>

#include <QThread>
#include <QThreadPool>

namespace GitThreadPool {

QThreadPool *instance()
{
    // Never deleted: quitting must not wait for a transfer that is still under way.
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool;
        // Git threads mostly wait on the network or the disk, so a few more than the cores are
        // cheap; at least as many as the shared pool, so every window can fetch at once.
        created->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        return created;
    }();
    return pool;
}

} // namespace GitThreadPool
