#pragma once

#include <QString>
#include <QStringList>

// What undoing or redoing a turn did, file by file: put back as it was, merged three-way with
// later edits, left alone for a conflict the user settles, or left alone because it cannot be
// merged (binary files changed since).
struct TurnUndoOutcome {
    bool done = false;
    QStringList restored;
    QStringList merged;
    QStringList conflicted;
    QStringList skipped;

    // One line for the pane: "" when everything was simply put back.
    QString summary() const;

    bool operator==(const TurnUndoOutcome &) const = default;
};
