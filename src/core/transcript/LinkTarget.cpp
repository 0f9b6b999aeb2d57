/*
 * Decides what a link in rendered markdown may open by reading its address with QUrl. Web and mail
 * addresses go to the browser; other schemes, and addresses with an authority but no scheme, are
 * refused with a short note. Paths without a scheme go to pathTarget, which turns them into a
 * cleaned path relative to the project and refuses any path that climbs out of the project or lies
 * outside the clone. hoverText shortens what it shows with cut.
 */
#include "core/transcript/LinkTarget.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Long enough for any real address; a hostile one cannot fill the screen.
constexpr qsizetype ShownLength = 200;
constexpr qsizetype ShownSchemeLength = 40;

// Longer text is cut and an ellipsis is added, so the result can be one character longer than
// `length`.
QString cut(const QString &text, qsizetype length)
{
    return text.size() <= length ? text : text.first(length) + u'\u2026';
}

LinkTarget browser(const QUrl &url)
{
    return {LinkTarget::Kind::Browser, url, {}, {}};
}

LinkTarget projectFile(const QString &path)
{
    return {LinkTarget::Kind::ProjectFile, {}, path, {}};
}

LinkTarget refused(const QString &note)
{
    return {LinkTarget::Kind::Refused, {}, {}, note};
}

LinkTarget refusedScheme(const QString &scheme)
{
    return refused(u"Links to "_s + cut(scheme, ShownSchemeLength) + u": are not opened."_s);
}

LinkTarget outsideProject()
{
    return refused(u"Links outside the project are not opened."_s);
}

LinkTarget unreadable()
{
    return refused(u"This link cannot be opened."_s);
}

// After cleanPath, ".." can only remain at the front: "docs/../../x" cleans to "../x" and is
// refused, while a leading "/" means the path is absolute.
bool leavesTheProject(const QString &cleaned)
{
    return cleaned == u".." || cleaned.startsWith(u"../") || cleaned.startsWith(u'/');
}

// A path without a scheme: relative to `folder`, or absolute inside the clone.
LinkTarget pathTarget(const QString &path, const std::optional<QString> &cloneRoot,
                      const QString &folder)
{
    // An empty path, for example from an address that is only "#section", names no file.
    if (path.isEmpty())
        return unreadable();
    QString relative;
    if (QDir::isAbsolutePath(path)) {
        if (!cloneRoot || cloneRoot->isEmpty())
            return outsideProject();
        const QString root = QDir::cleanPath(*cloneRoot);
        const QString cleaned = QDir::cleanPath(path);
        // A root of "/" would contain every path. Adding "/" to the prefix keeps "/repo2/x" from
        // counting as inside "/repo". Example: root "/home/p/repo" and path
        // "/home/p/repo/bible/world.md" give "bible/world.md".
        if (root == u"/" || !cleaned.startsWith(root + u'/'))
            return outsideProject();
        relative = cleaned.sliced(root.size() + 1);
    } else {
        // The folder is joined before cleaning, so "../x" written in folder "bible" cleans to "x"
        // and stays inside.
        relative = QDir::cleanPath(folder.isEmpty() ? path : folder + u'/' + path);
        if (leavesTheProject(relative))
            return outsideProject();
    }
    // A path that cleans to the project root itself (for example "a/.." in the root folder) names
    // no file.
    if (relative.isEmpty() || relative == u".")
        return unreadable();
    return projectFile(relative);
}

} // namespace

LinkTarget LinkTarget::of(const QString &href, const std::optional<QString> &cloneRoot,
                          const QString &folder)
{
    const QUrl url(href);
    if (!url.isValid())
        return unreadable();
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (scheme == u"http" || scheme == u"https")
        return url.host().isEmpty() ? unreadable() : browser(url);
    if (scheme == u"mailto")
        return url.path().isEmpty() ? unreadable() : browser(url);
    if (!scheme.isEmpty())
        return refusedScheme(scheme);
    // "//host/path" names another machine, not a project file.
    if (!url.authority().isEmpty())
        return refused(u"Links to other computers are not opened."_s);
    // Fully decoded, so "%20" in the address becomes a space in the project path.
    return pathTarget(url.path(QUrl::FullyDecoded), cloneRoot, folder);
}

QString LinkTarget::hoverText() const
{
    switch (kind) {
    case Kind::Browser:
        return cut(url.toString(), ShownLength);
    case Kind::ProjectFile:
        return cut(path, ShownLength);
    case Kind::Refused:
        return note;
    }
    return note;
}
