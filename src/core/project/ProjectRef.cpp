/*
 * Implements ProjectRef's checks, its clone path and its JSON form. localURL and isCloned call
 * isValid first, so an invalid ref yields an empty path or false instead of touching the disk.
 * validationError tests the organisation slug before the project slug, so only the first bad one
 * is named.
 */
#include "core/project/ProjectRef.h"
#include "core/base/ClonesRoot.h"
#include "core/base/ProjectLayout.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Rejects only names that would point at another folder or end early at a NUL; every other
// character passes, spaces and leading dots included.
bool isFolderName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(u'\0'));
}

// Control characters would make the message unreadable; show them as escapes.
QString printable(const QString &name)
{
    // Each code unit below 0x20 becomes a two-digit hex escape, so a tab shows as \x09 and a
    // newline as \x0a; everything else is copied as is.
    QString result;
    for (const QChar c : name) {
        if (c.unicode() < 0x20)
            result += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}

QString problem(const QString &what, const QString &name)
{
    // An empty slug gets its own message rather than an empty pair of quotes.
    if (name.isEmpty())
        return QStringLiteral("the %1 is empty.").arg(what);
    return QStringLiteral("the %1 \u201C%2\u201D cannot be used as a folder name.")
        .arg(what, printable(name));
}

} // namespace

bool ProjectRef::isValid() const
{
    return isFolderName(org) && isFolderName(slug);
}

QString ProjectRef::validationError() const
{
    const QString prefix = QStringLiteral("This project's location is not valid: ");
    if (!isFolderName(org))
        return prefix + problem(QStringLiteral("organisation slug"), org);
    if (!isFolderName(slug))
        return prefix + problem(QStringLiteral("project slug"), slug);
    return QString();
}

QString ProjectRef::localURL() const
{
    if (!isValid())
        return QString();
    return ClonesRoot::path() + u'/' + org + u'/' + slug;
}

bool ProjectRef::isCloned() const
{
    if (!isValid())
        return false;
    // Either a file or a folder with the manifest's name counts, so this only tells that something
    // occupies that name, not that it can be read or parsed.
    const QFileInfo manifest(localURL() + u'/' + ProjectLayout::manifestFile);
    return manifest.isFile() || manifest.isDir();
}

QJsonObject ProjectRef::toJson() const
{
    return QJsonObject{{QStringLiteral("org"), org}, {QStringLiteral("slug"), slug}};
}

std::optional<ProjectRef> ProjectRef::fromJson(const QJsonObject &object)
{
    const QJsonValue org = object.value(QStringLiteral("org"));
    const QJsonValue slug = object.value(QStringLiteral("slug"));
    if (!org.isString() || !slug.isString())
        return std::nullopt;
    return ProjectRef{org.toString(), slug.toString()};
}

// Hashes the same two fields that operator== compares, so equal refs hash alike and a ref can key
// a QHash or QSet.
size_t qHash(const ProjectRef &ref, size_t seed)
{
    return qHashMulti(seed, ref.org, ref.slug);
}
