#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

struct ProjectFile;

// What one row of the project window's file sidebar shows: its title, its badge, its lock and
// whether clicking it opens anything. The view reads the session's state and asks these.
namespace FileRowRules {

// "M": the badge of a row that is, or holds, a modified file.
QString modifiedBadge();
// The lock's help text on a shipped deliverable's row.
QString shippedLockHelp();
// What the Delete key asks before it moves a row's item to the Trash: "Move “<title>” to the
// Trash?", with the title as the row shows it.
QString trashQuestion(const QString &title);
// The button that answers it.
QString trashButton();

// The title with the deliverable's ordinal prefix before it, when it has one ("S1E2: Pilot").
QString title(const ProjectFile &file);
// `path` itself, or any node below it, is dirty: a depth-first walk that stops at the first hit.
bool containsDirty(const ProjectFile &file, const QSet<QString> &dirtyPaths);
// Only a group's label carries the lock; the files inside a shipped deliverable show none.
bool showsShippedLock(const ProjectFile &file, bool isShipped);
// A file opens as a tab and a deliverable's folder as its cut; any other group only folds.
bool opensOnClick(const ProjectFile &file, bool isDeliverableFolder);
// What a screen reader speaks for the row: the title, and "modified" when the badge shows.
QString accessibleName(const ProjectFile &file, bool showsBadge);
// The rows whose badge can follow a path's dirty flag: the path and every folder above it,
// nearest first ("a/b/c" → "a/b/c", "a/b", "a").
QStringList pathAndAncestors(const QString &path);

} // namespace FileRowRules
