#include "core/service/MediaCacheName.h"

#include <algorithm>

#include <QFile>
#include <QStringList>

namespace MediaCacheName {

namespace {

const QString extension = QStringLiteral(".mp4");

// C0, DEL and C1: nothing a content address holds, and a name that would show them verbatim.
bool holdsControlCharacter(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

std::optional<QString> forAddress(const QString &address)
{
    const QStringList pieces = address.split(u':', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString &stem = pieces.last();
    if (stem == u"."_qs || stem == u".."_qs || stem.contains(u'/') || stem.contains(u'\\') ||
        holdsControlCharacter(stem))
        return std::nullopt;
    QString name = stem + extension;
    // Too long to create: every download of it would fail after fetching the whole video. Counted
    // as the file system gets it, where an unpaired surrogate takes three bytes.
    if (QFile::encodeName(name).size() > longestName)
        return std::nullopt;
    return name;
}

} // namespace MediaCacheName
