/*
 * Holds the clones-folder override in a function-local static guarded by its own mutex.
 */
#include "core/base/ClonesRoot.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Override {
    QMutex lock;
    QString path;
};

Override &state()
{
    static Override value;
    return value;
}

} // namespace

namespace ClonesRoot {

QString path()
{
    Override &current = state();
    const QMutexLocker locker(&current.lock);
    if (!current.path.isEmpty())
        return current.path;
    return QDir::homePath() + QStringLiteral("/Slatebox");
}

void setPath(const QString &path)
{
    Override &current = state();
    const QMutexLocker locker(&current.lock);
    // Cleaning the absolute form drops trailing slashes. A relative argument resolves against the
    // working directory at the time of the call.
    current.path = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace ClonesRoot
