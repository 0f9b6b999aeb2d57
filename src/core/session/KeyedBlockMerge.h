#pragma once

#include <optional>

#include <QString>

// Three-way merge of the project's YAML lists of records ("- id: …", "- slug: …"): a record is
// the block from its "- <key>: <value>" line to the next record of its list, and records are
// matched by that value rather than by position. Two sides that add, change or remove different
// records never conflict, whatever lines they share; a record both changed is merged again one
// list deeper (a scene's shots) or else by lines, and what the records are in (the lines above
// and below the list) merges by lines. Pure; safe on any thread.
namespace KeyedBlockMerge {

// The merged text, or nothing when the same record (or the same lines outside the records) was
// changed both ways, or changed on one side and removed on the other.
std::optional<QString> merge(const QString &base, const QString &ours, const QString &theirs);

} // namespace KeyedBlockMerge
