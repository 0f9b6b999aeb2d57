#include "core/base/AtomicFile.h"

#include <QSaveFile>

namespace AtomicFile {

namespace {

bool fail(QSaveFile &file, QString *error)
{
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file, error);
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

} // namespace AtomicFile
