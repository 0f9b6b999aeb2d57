#include "core/base/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include "core/base/PrivateFolder.h"

namespace AtomicFile {

namespace {

bool fail(QSaveFile &file, QString *error)
{
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

bool failWith(const QString &reason, QString *error)
{
    if (error)
        *error = reason;
    return false;
}

// Where the bytes go: the file a link names (the link stays), else the path itself.
QString finalTarget(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

// An existing file keeps its permissions; a new one is readable by all, writable by its owner.
QFileDevice::Permissions permissionsFor(const QString &target)
{
    if (QFileInfo::exists(target))
        return QFile::permissions(target);
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
           QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
}

enum class Access { Kept, OwnerOnly };

bool writeWith(Access access, const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file, error);
    // Set on the temporary file, before a byte is in it: the renamed file never had another mode.
    if (access == Access::OwnerOnly && ::fchmod(file.handle(), PrivateFolder::fileMode) != 0)
        return failWith(QString::fromLocal8Bit(std::strerror(errno)), error);
    // The buffered bytes are flushed here, not left to commit(): Qt 6.4's commit() ignores a
    // failed final flush (a full disk) and renames the short file over the good one.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(file, error);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeWith(Access::Kept, path, bytes, error);
}

bool writePrivate(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeWith(Access::OwnerOnly, path, bytes, error);
}

bool writeStagedIn(const QString &scratchFolder, const QString &path, const QByteArray &bytes,
                   QString *error)
{
    const QString target = finalTarget(path);
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return failWith(u"No such file or directory"_qs, error);
    QTemporaryFile staged(scratchFolder + u"/.atomic-write-XXXXXX"_qs);
    if (!staged.open())
        return write(path, bytes, error); // no scratch folder to use: beside the file, then
    if (staged.write(bytes) != bytes.size() || !staged.flush())
        return failWith(staged.errorString(), error);
    if (::fsync(staged.handle()) != 0)
        return failWith(QString::fromLocal8Bit(std::strerror(errno)), error);
    staged.setPermissions(permissionsFor(target));
    if (std::rename(QFile::encodeName(staged.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        const int reason = errno;
        if (reason == EXDEV)
            return write(path, bytes, error); // another file system: beside the file, then
        return failWith(QString::fromLocal8Bit(std::strerror(reason)), error);
    }
    staged.setAutoRemove(false); // its name is the target's now
    return true;
}

int removeLeftovers(const QString &path)
{
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QRegularExpression temporaryName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + u"\\.[A-Za-z0-9]{6}"_qs));
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (temporaryName.match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace AtomicFile
