/*
 * Formats the user-visible strings of the render gate and ship controls from counts, a cost and an
 * optional air date.
 */
#include "core/cut/GateTexts.h"

namespace GateTexts {

QString headline(qint64 dirtyCount, qint64 nodeCount, double estimatedCostUsd)
{
    if (dirtyCount == 0)
        return u"All "_qs + QString::number(nodeCount) +
               u" shots are pinned — nothing to render."_qs;
    // The cost is printed to two decimals after a dollar sign: 1.5 shows as "~$1.50".
    return QString::number(dirtyCount) + u" of "_qs + QString::number(nodeCount) +
           u" shots dirty · ~"_qs + QString::asprintf("$%.2f", estimatedCostUsd) +
           u" in proxy renders"_qs;
}

QString dirtyIds(const QStringList &ids)
{
    return ids.join(u"  "_qs);
}

QString renderButton(qint64 dirtyCount)
{
    return u"Render "_qs + QString::number(dirtyCount) + u" shots"_qs;
}

QString shippedBadge(const std::optional<QString> &airDate)
{
    return airDate ? u"Shipped · airs "_qs + *airDate : u"Shipped"_qs;
}

} // namespace GateTexts
