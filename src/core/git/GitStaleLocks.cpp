#include "core/git/GitStaleLocks.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// What the running processes hold: the files they have open, and the folders git processes
// work in. Read from /proc; processes of other users that cannot be read hold nothing.
struct LiveHolders {
    QSet<QString> openFiles;
    QStringList gitFolders;
};

bool isGitProcess(const QString &processFolder)
{
    QFile comm(processFolder + u"/comm"_qs);
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    return comm.readAll().trimmed().startsWith("git");
}

LiveHolders readLiveHolders()
{
    LiveHolders holders;
    const QStringList processes = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        const QString folder = u"/proc/"_qs + pid;
        QDirIterator descriptors(folder + u"/fd"_qs, QDir::Files | QDir::System);
        while (descriptors.hasNext())
            holders.openFiles.insert(QFileInfo(descriptors.next()).symLinkTarget());
        if (isGitProcess(folder))
            holders.gitFolders.append(QFileInfo(folder + u"/cwd"_qs).symLinkTarget());
    }
    return holders;
}

bool isInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

bool isLive(const QString &lock, const QString &clone, const LiveHolders &holders)
{
    if (holders.openFiles.contains(lock))
        return true;
    return std::any_of(holders.gitFolders.cbegin(), holders.gitFolders.cend(),
                       [&clone](const QString &folder) { return isInside(folder, clone); });
}

} // namespace

namespace GitStaleLocks {

QStringList find(const QString &clonePath)
{
    const QString gitFolder = QFileInfo(clonePath + u"/.git"_qs).canonicalFilePath();
    if (gitFolder.isEmpty())
        return {};
    QStringList locks;
    // The index, HEAD, config and packed-refs locks sit at the top; reference and reflog locks
    // below refs/ and logs/. The object store, by far the largest part, takes none.
    const auto collect = [&locks](const QString &folder, const QString &pattern,
                                  QDirIterator::IteratorFlags flags) {
        QDirIterator files(folder, {pattern}, QDir::Files | QDir::Hidden, flags);
        while (files.hasNext())
            locks.append(files.next());
    };
    collect(gitFolder, u"*.lock"_qs, QDirIterator::NoIteratorFlags);
    collect(gitFolder + u"/refs"_qs, u"*.lock"_qs, QDirIterator::Subdirectories);
    collect(gitFolder + u"/logs"_qs, u"*.lock"_qs, QDirIterator::Subdirectories);
    // Our own saves stage each file at the top, held open until it is renamed into place.
    collect(gitFolder, u".atomic-write-??????"_qs, QDirIterator::NoIteratorFlags);
    locks.sort();
    return locks;
}

QStringList removeStale(const QString &clonePath)
{
    const QStringList locks = find(clonePath);
    if (locks.isEmpty())
        return {};
    const QString clone = QFileInfo(clonePath).canonicalFilePath();
    const LiveHolders holders = readLiveHolders();
    QStringList removed;
    for (const QString &lock : locks) {
        if (!isLive(lock, clone, holders) && QFile::remove(lock))
            removed.append(lock);
    }
    return removed;
}

} // namespace GitStaleLocks
