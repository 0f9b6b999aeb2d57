#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "core/git/GitChangedFile.h"
#include "core/git/GitFileConflict.h"

// What a save did in the clone, as `SessionSaver::commitAndPushAll` reports it.
struct SaveResult {
    // The paths this save committed; empty when git saw no change.
    QSet<QString> committed;
    // HEAD when the save was done, which the service's main branch then holds as well; null
    // for a repository without commits.
    QString head;
    // The save pushed a commit: its own, or one that an earlier failed push left behind. HEAD
    // has then moved past whatever the baselines were read from.
    bool pushed = false;
    // Files that merging another clone's work changed in the clone, in the order they came.
    QList<GitChangedFile> arrived;
    // Files whose merge waits for the user; the save stopped before committing the merge.
    QList<GitFileConflict> conflicts;
    // Why the last push failed after earlier rounds had merged work in: the save fails with it
    // once the session has taken in what arrived. Empty otherwise.
    QString pushFailure;

    bool operator==(const SaveResult &) const = default;
};
