#pragma once

#include <functional>

#include <QHash>
#include <QObject>
#include <QString>

#include "core/editor/LineMergeSide.h"
#include "core/session/MergeConflict.h"

class ProjectFiles;
class ProjectSession;

// The files whose three-way merge ended in a conflict, one conflict a path, until the user
// takes a side. The file keeps "ours" (the text that was there) meanwhile: a conflict is
// never written silently.
//
// A child of its session. UI thread only.
class MergeConflicts final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MergeConflicts)

public:
    MergeConflicts(ProjectSession &session, ProjectFiles &files);

    bool contains(const QString &path) const { return m_conflicts.contains(path); }
    // Null when the path has none.
    const MergeConflict *find(const QString &path) const;
    qsizetype count() const { return m_conflicts.size(); }

    // Replaces any conflict the path had.
    void add(const QString &path, const MergeConflict &conflict);
    // Settles every conflict by one side and writes the merged text through the session's
    // ordinary edit; what was typed into the file since the conflict came up is kept on top.
    void resolve(const QString &path, LineMergeSide side);
    // Settles the conflict by hand: the file gets both sides of each conflict between git's
    // markers, to edit into one; nothing of either side is dropped.
    void resolveByEditing(const QString &path);
    void dismiss(const QString &path);

signals:
    // A path gained, changed or lost its conflict.
    void conflictChanged(const QString &path);

private:
    // Removes the path's conflict and writes `taken` (the text settled from the conflict) as
    // an edit, with what was typed into the file since the conflict came up kept on top.
    void settle(const QString &path, const std::function<QString(const MergeConflict &)> &taken);

    ProjectSession &m_session;
    ProjectFiles &m_files;
    QHash<QString, MergeConflict> m_conflicts;
};
