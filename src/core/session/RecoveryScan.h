#pragma once

#include <QList>
#include <QString>

#include "core/session/RecoveryEntry.h"

// What opening a project found in its recovery journal, read off the UI thread before the
// session exists.
struct RecoveryScan {
    // Entries written against the clone as it still is: their texts become unsaved edits.
    QList<RecoveryEntry> toApply;
    // Entries whose file changed on disk or whose commit is no longer HEAD, or that cannot be
    // read: kept aside (never applied), each by its file in the journal's "Kept" folder.
    QStringList keptFiles;
    // The clone's HEAD when the journal was read; empty without commits.
    QString head;
};
