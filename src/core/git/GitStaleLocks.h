#pragma once

#include <QString>
#include <QStringList>

// Lock files that a killed process left in a clone's `.git` folder. Git and libgit2 take a lock
// by creating "<file>.lock" and release it by renaming it over the file; a process killed in
// between leaves the lock behind, and every later index write, commit or reference update of
// the clone then fails ("failed to create locked file") until someone removes it.
//
// Nothing records who took a lock, so one counts as live while any process on this machine has
// it open, or while a git process works in the clone (the command line keeps `index.lock`
// closed but taken while its editor runs). Every other lock is stale.
//
// The files our own saves stage in `.git` (".atomic-write-XXXXXX", see AtomicFile) follow the
// same rule: the writer holds one open until it is renamed into place, so one that no process
// has open was left by a killed save. Git never reads them, but they would pile up.
namespace GitStaleLocks {

// The "*.lock" files below `clonePath`/.git, the object store aside, and the staged writes at
// its top; absolute paths, sorted.
QStringList find(const QString &clonePath);
// Removes the stale ones; returns those it removed. Never throws.
QStringList removeStale(const QString &clonePath);

} // namespace GitStaleLocks
