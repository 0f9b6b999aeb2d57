#pragma once

#include <QString>

#include "core/project/LoadedProject.h"

class ProjectSession;
class QObject;

// Opens a project window's session from a local clone: what `ProjectLoader::read` gives, as a live
// session with its clone folder set and the project's saved chats restored.
namespace ProjectLoader {

// Reads on the calling thread and runs no git, so the session starts with no dirty path even
// where the clone differs from HEAD: for tests and tools. A window opens through `readAhead`.
// Throws ProjectError when slatebox.yaml cannot be read or has no valid type. The session is a
// child of `parent`; with no parent the caller owns it.
ProjectSession *load(const QString &root, const QString &org, const QString &slug,
                     QObject *parent = nullptr);

// `ProjectLoader::read`, the files whose text in the clone is not HEAD's (git status), and the
// counting the new session's first context estimate would do on the UI thread (a large bible
// takes a good part of a second): for a worker thread.
LoadedProject readAhead(const QString &root, const QString &org, const QString &slug);

// The session of a project already read; `project.localURL` becomes its clone folder, and the
// files changed since HEAD start dirty, so their marks show what a save would commit.
ProjectSession *fromLoaded(LoadedProject project, QObject *parent = nullptr);

} // namespace ProjectLoader
