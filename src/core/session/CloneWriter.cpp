/*
 * Resolves a project path through ClonePath, makes its folders and writes the text atomically; it
 * returns Refused for a path outside the clone and throws on a file system failure.
 */
#include "core/session/CloneWriter.h"

#include <QDir>
#include <QFileInfo>

#include "core/base/AtomicFile.h"
#include "core/base/ProjectError.h"
#include "core/session/ClonePath.h"

namespace CloneWriter {

Outcome write(const QString &root, const QString &path, const QString &text)
{
    const std::optional<QString> target = ClonePath::resolve(root, path);
    if (!target)
        return Outcome::Refused;

    // Folders are made only after resolve accepted the path, so a refused path creates nothing on
    // disk.
    const QString folder = QFileInfo(*target).absolutePath();
    if (!QDir().mkpath(folder))
        throw ProjectError(u"Could not create the folder for "_qs + path);

    QString error;
    if (!AtomicFile::writeStagedIn(root + u"/.git"_qs, *target, text.toUtf8(), &error))
        throw ProjectError(u"Could not write "_qs + path + u": "_qs + error);
    return Outcome::Written;
}

} // namespace CloneWriter
