/*
 * Stateless functions that a sidebar row's view calls to decide its text, badge, lock and click
 * behaviour. They read only the ProjectFile and flags they are given, so they can be called in any
 * order.
 */
#include "core/app/FileRowRules.h"

#include "core/project/ProjectFile.h"

namespace FileRowRules {

QString modifiedBadge()
{
    return u"M"_qs;
}

QString shippedLockHelp()
{
    return u"Shipped — read-only until you start a revision"_qs;
}

QString trashQuestion(const QString &title)
{
    return u"Move “"_qs + title + u"” to the Trash?"_qs;
}

QString trashButton()
{
    return u"Move to Trash"_qs;
}

QString title(const ProjectFile &file)
{
    // A missing prefix and an empty one both fall back to the bare name, so no stray leading space
    // appears.
    if (!file.labelPrefix || file.labelPrefix->isEmpty())
        return file.name;
    return *file.labelPrefix + u' ' + file.name;
}

bool containsDirty(const ProjectFile &file, const QSet<QString> &dirtyPaths)
{
    if (dirtyPaths.contains(file.path))
        return true;
    // The recursion goes as deep as the tree. A node with no children is dirty only when its own
    // path is in the set.
    for (const ProjectFile &child : file.children) {
        if (containsDirty(child, dirtyPaths))
            return true;
    }
    return false;
}

bool showsShippedLock(const ProjectFile &file, bool isShipped)
{
    return file.isGroup() && isShipped;
}

bool opensOnClick(const ProjectFile &file, bool isDeliverableFolder)
{
    return !file.isGroup() || isDeliverableFolder;
}

QString accessibleName(const ProjectFile &file, bool showsBadge)
{
    return showsBadge ? title(file) + u", modified"_qs : title(file);
}

QStringList pathAndAncestors(const QString &path)
{
    QStringList paths;
    QString current = path;
    // For "a/b": "a/b" is appended and cut at its slash to "a". "a" is appended and has no slash,
    // so current becomes empty and the loop ends. An empty path returns an empty list.
    while (!current.isEmpty()) {
        paths.append(current);
        const qsizetype slash = current.lastIndexOf(u'/');
        current = slash < 0 ? QString() : current.left(slash);
    }
    return paths;
}

} // namespace FileRowRules
