#pragma once

#include <QSet>
#include <QString>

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

    bool operator==(const SaveResult &) const = default;
};
