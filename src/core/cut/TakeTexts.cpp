/*
 * Builds the shot inspector's strings and status colours from a timeline entry, a shot or a take.
 * Each help text has one wording for a locked project and one for an open project.
 */
#include "core/cut/TakeTexts.h"

#include <cmath>

#include <QStringList>

#include "core/cut/CutEntityName.h"
#include "core/cut/CutVideoModel.h"

namespace TakeTexts {

QString timing(const CutTimeline::Entry &entry)
{
    // A start of 12.9 seconds reads as 12s; the duration is printed as stored.
    return QString::number(entry.shot.duration) + u"s · starts at "_qs +
           QString::number(qint64(std::floor(entry.start))) + u's';
}

std::optional<QString> cast(const CutShot &shot)
{
    if (shot.cast.isEmpty())
        return std::nullopt;
    QStringList members;
    for (const CutCastMember &member : shot.cast) {
        // Each member is shown by its entity name, with its state in parentheses when it has one.
        QString name = cutEntityName(member.ref);
        if (member.state)
            name += u" ("_qs + *member.state + u')';
        members.append(name);
    }
    return members.join(u", "_qs);
}

RgbColour statusColour(const Take &take)
{
    // This green matches the Proxy card colour; any other status, an empty one included, gets
    // yellow.
    if (take.status == u"succeeded")
        return {52, 199, 89};
    if (take.status == u"failed")
        return {255, 59, 48};
    return {255, 204, 0};
}

std::optional<QString> meta(const Take &take)
{
    QStringList parts;
    if (take.model)
        parts.append(CutVideoModels::displayNameForCatalogId(*take.model));
    if (take.resolution)
        parts.append(*take.resolution);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u" · "_qs);
}

QString billed(double usd)
{
    // Two decimals, so 1.5 gives $1.50.
    return QString::asprintf("$%.2f", usd);
}

QString listLabel(qsizetype position, qsizetype count)
{
    // Position 0 of 3 reads Take 3 and position 2 reads Take 1, so the top of the list carries the
    // highest number.
    return u"Take "_qs + QString::number(count - position);
}

QString rollTitle(bool rolling, bool hasTakes)
{
    if (rolling)
        return u"Rolling…"_qs;
    return hasTakes ? u"Re-roll"_qs : u"Roll"_qs;
}

QString rollHelp(bool locked)
{
    return locked ? u"Shipped — start a revision to render new takes"_qs
                  : u"Render a new proxy take of this shot"_qs;
}

QString pinHelp(bool locked)
{
    return locked
               ? u"Shipped — start a revision to change pins"_qs
               : u"Lock this take into slatebox.lock — pinned shots drop out of the render bill"_qs;
}

QString unpinHelp(bool locked)
{
    return locked
               ? u"Shipped — the pinned cut is frozen"_qs
               : u"Unpin — removes the slatebox.lock entry and the shot returns to the render bill"_qs;
}

QString failure(const Take &take)
{
    return take.error ? *take.error : u"Render failed"_qs;
}

} // namespace TakeTexts
