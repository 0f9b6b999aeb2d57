/*
 * Derives reel names by keeping only the ASCII letters, digits and "_" of each shot id,
 * upper-cased. A number is then appended until the name is free among BL, AX and the names already
 * given.
 */
#include "core/cut/EdlReelNames.h"

#include <QSet>

namespace EdlReelNames {

namespace {

QString base(const QString &shotId)
{
    QString name;
    for (const QChar c : shotId) {
        if (name.size() == MaxLength)
            break;
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
            c == u'_')
            name.append(c.toUpper());
    }
    return name.isEmpty() ? u"SHOT"_qs : name;
}

} // namespace

QStringList forShots(const QStringList &shotIds)
{
    QSet<QString> taken{u"BL"_qs, u"AX"_qs};
    QStringList names;
    for (const QString &id : shotIds) {
        const QString start = base(id);
        QString name = start;
        for (int n = 2; taken.contains(name); ++n) {
            const QString suffix = QString::number(n);
            // The suffix replaces the name's end so the result stays within MaxLength: "ABCDEFGH"
            // clashing becomes "ABCDEFG2", and "BL" becomes "BL2".
            name = start.left(MaxLength - suffix.size()) + suffix;
        }
        taken.insert(name);
        names.append(name);
    }
    return names;
}

} // namespace EdlReelNames
