#include "core/base/PrivateFolder.h"

#include <cerrno>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace PrivateFolder {

namespace {

// `folder` (absolute and clean) and its parents below the root, the topmost first.
QStringList foldersDownTo(const QString &folder)
{
    QStringList chain;
    for (QString path = folder; path.size() > 1; path = QFileInfo(path).path())
        chain.prepend(path);
    return chain;
}

bool isBelow(const QString &path, const QString &base)
{
    return path.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

// A folder made now or one of ours: 0700 whatever it had.
bool closeUp(const QByteArray &path, const struct stat &status)
{
    if ((status.st_mode & 07777) == folderMode)
        return true;
    return ::chmod(path.constData(), folderMode) == 0;
}

bool makeOne(const QString &path, bool owned)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::stat(encoded.constData(), &status) != 0) {
        if (errno != ENOENT)
            return false;
        // The umask can only take bits away from 0700; chmod puts back what it took.
        if (::mkdir(encoded.constData(), folderMode) != 0 && errno != EEXIST)
            return false;
        if (::stat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return false;
        return closeUp(encoded, status);
    }
    if (!S_ISDIR(status.st_mode))
        return false;
    return !owned || closeUp(encoded, status);
}

} // namespace

bool make(const QString &folder, const QString &ownedFrom)
{
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    const QString base =
        ownedFrom.isEmpty() ? target : QDir::cleanPath(QDir(ownedFrom).absolutePath());
    for (const QString &path : foldersDownTo(target)) {
        const bool owned = path == target || isBelow(path, base);
        if (!makeOne(path, owned))
            return false;
    }
    return true;
}

} // namespace PrivateFolder
