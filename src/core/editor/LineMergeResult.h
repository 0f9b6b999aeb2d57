#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "core/editor/LineMergeChunk.h"
#include "core/editor/LineMergeSide.h"

// What `LineMerge::merge3` found: the merged text as chunks, settled or in conflict.
struct LineMergeResult {
    QList<LineMergeChunk> chunks;

    bool hasConflicts() const;
    qsizetype conflictCount() const;
    // The merged text when there is no conflict; with conflicts, `resolved(LineMergeSide::Ours)`.
    QString text() const;
    // Every conflict settled by one side.
    QString resolved(LineMergeSide side) const;
    // Conflicts written with git's markers ("<<<<<<< ours", "||||||| base", "=======",
    // ">>>>>>> theirs", labels as given), as `diff3 -m` and `git merge` write them.
    QString textWithMarkers(QStringView oursLabel, QStringView baseLabel,
                            QStringView theirsLabel) const;

    bool operator==(const LineMergeResult &) const = default;
};
