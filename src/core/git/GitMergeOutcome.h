#pragma once

#include <QList>
#include <QString>

#include "core/git/GitChangedFile.h"
#include "core/git/GitFileConflict.h"

// What merging origin's branch into HEAD did. With conflicts, HEAD stays where it was, the
// working tree holds every settled change and our version of each conflicted file, and the
// repository remembers the other side (MERGE_HEAD) for the commit that completes the merge.
struct GitMergeOutcome {
    enum class Kind { UpToDate, FastForwarded, Merged, Conflicted };

    Kind kind = Kind::UpToDate;
    // The files whose working-tree version the merge replaced or removed.
    QList<GitChangedFile> changed;
    QList<GitFileConflict> conflicts;

    bool operator==(const GitMergeOutcome &) const = default;
};
