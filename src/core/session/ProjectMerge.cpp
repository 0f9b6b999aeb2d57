/*
 * Merges one file's three versions by choosing a strategy from its path: the lock file pin by pin,
 * the manifest and each deliverable's shot list by keyed blocks, any other text by lines. Each
 * strategy returns no text when the two sides conflict.
 */
#include "core/session/ProjectMerge.h"

#include <QSet>

#include "core/base/ProjectLayout.h"
#include "core/editor/LineMerge.h"
#include "core/project/LockFile.h"
#include "core/session/KeyedBlockMerge.h"

namespace {

// Pins merge by input hash: pins of different shots combine, and one shot pinned to different
// takes on the two sides is a conflict.
std::optional<QString> mergeLock(const QString &base, const QString &ours, const QString &theirs)
{
    const LockPins basePins = LockFile::pins(base);
    const LockPins ourPins = LockFile::pins(ours);
    const LockPins theirPins = LockFile::pins(theirs);
    QSet<QString> hashes;
    // The union of all three sides' hashes, so a pin removed on one side is still seen and merged.
    for (const LockPins *pins : {&basePins, &ourPins, &theirPins}) {
        for (auto it = pins->cbegin(); it != pins->cend(); ++it)
            hashes.insert(it.key());
    }
    LockPins merged;
    for (const QString &hash : std::as_const(hashes)) {
        const std::optional<QString> was =
            basePins.contains(hash) ? std::optional(basePins.value(hash)) : std::nullopt;
        const std::optional<QString> mine =
            ourPins.contains(hash) ? std::optional(ourPins.value(hash)) : std::nullopt;
        const std::optional<QString> other =
            theirPins.contains(hash) ? std::optional(theirPins.value(hash)) : std::nullopt;
        std::optional<QString> kept;
        // Ours wins when both sides agree or theirs left the pin as in base; theirs wins when only
        // theirs changed it. With base A, ours B and theirs A, B is kept; with ours B and theirs
        // C, the whole file conflicts.
        if (mine == other || other == was)
            kept = mine;
        else if (mine == was)
            kept = other;
        else
            return std::nullopt;
        // No kept value means the changing side removed the pin, so it stays out.
        if (kept)
            merged.insert(hash, *kept);
    }
    return LockFile::serialize(merged);
}

bool isShotList(const QString &path)
{
    // The leading slash makes the shots file name match a whole last component, not just the end
    // of a longer name.
    return ProjectLayout::isInside(path, ProjectLayout::deliverablesFolder) &&
           path.endsWith(u'/' + ProjectLayout::shotsFile.toString());
}

} // namespace

namespace ProjectMerge {

std::optional<QString> mergeFile(const QString &path, const QString &base, const QString &ours,
                                 const QString &theirs)
{
    if (path == ProjectLayout::lockFile)
        return mergeLock(base, ours, theirs);
    if (path == ProjectLayout::manifestFile || isShotList(path))
        return KeyedBlockMerge::merge(base, ours, theirs);
    const LineMergeResult merged = LineMerge::merge3(base, ours, theirs);
    if (merged.hasConflicts())
        return std::nullopt;
    return merged.text();
}

} // namespace ProjectMerge
