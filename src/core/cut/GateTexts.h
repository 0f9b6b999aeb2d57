#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// What the render gate and the ship controls say about a deliverable.
namespace GateTexts {

// "3 of 12 shots dirty · ~$1.50 in proxy renders", or "All 12 shots are pinned — nothing to
// render." when nothing is dirty.
QString headline(qint64 dirtyCount, qint64 nodeCount, double estimatedCostUsd);
// The dirty shot ids, two spaces apart.
QString dirtyIds(const QStringList &ids);
// "Render 3 shots"
QString renderButton(qint64 dirtyCount);
// "Shipped · airs 2025-03-14" with the manifest's air date as stored, else "Shipped".
QString shippedBadge(const std::optional<QString> &airDate);

} // namespace GateTexts
