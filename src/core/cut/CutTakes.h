#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "core/base/Take.h"
#include "core/cut/ShotDisplayStatus.h"

// Which of a shot's takes stands for it in the cut, and what its card says about it.
namespace CutTakes {

// The content address the lock file pins for an input hash, if any.
using PinnedCas = std::function<std::optional<QString>(const QString &inputHash)>;

// A take with an output address that the lock file pins for its input hash.
bool isPinnedTake(const Take &take, const PinnedCas &pinnedCas);
// The first succeeded take that is pinned, else the first succeeded one; none without one.
std::optional<Take> displayTake(const QList<Take> &takes, const PinnedCas &pinnedCas);
ShotDisplayStatus cardStatus(const QList<Take> &takes, const PinnedCas &pinnedCas);
// What the take's media is known by (thumbnails, players): its output address, else its URL.
std::optional<QString> mediaKey(const Take &take);

} // namespace CutTakes
