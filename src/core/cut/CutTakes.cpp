/*
 * Chooses the take that represents a shot. Only succeeded takes count, and a pinned one wins over
 * an earlier unpinned one. cardStatus reports Unrendered, Pinned or Proxy from that choice.
 */
#include "core/cut/CutTakes.h"

namespace CutTakes {

bool isPinnedTake(const Take &take, const PinnedCas &pinnedCas)
{
    // Needs both a pin lookup and an output address, and the pinned address must equal the take's
    // exactly.
    return take.outputCas && pinnedCas && pinnedCas(take.inputHash) == take.outputCas;
}

std::optional<Take> displayTake(const QList<Take> &takes, const PinnedCas &pinnedCas)
{
    std::optional<Take> firstSucceeded;
    for (const Take &take : takes) {
        if (take.status != u"succeeded")
            continue;
        if (isPinnedTake(take, pinnedCas))
            return take;
        if (!firstSucceeded)
            firstSucceeded = take;
    }
    return firstSucceeded;
}

ShotDisplayStatus cardStatus(const QList<Take> &takes, const PinnedCas &pinnedCas)
{
    const std::optional<Take> shown = displayTake(takes, pinnedCas);
    if (!shown)
        return ShotDisplayStatus::Unrendered;
    return isPinnedTake(*shown, pinnedCas) ? ShotDisplayStatus::Pinned : ShotDisplayStatus::Proxy;
}

std::optional<QString> mediaKey(const Take &take)
{
    return take.outputCas ? take.outputCas : take.outputUrl;
}

} // namespace CutTakes
