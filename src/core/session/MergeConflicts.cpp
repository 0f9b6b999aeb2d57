#include "core/session/MergeConflicts.h"

#include "core/editor/LineMerge.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"

MergeConflicts::MergeConflicts(ProjectSession &session, ProjectFiles &files)
    : QObject(&session)
    , m_session(session)
    , m_files(files)
{
    // A file that goes away takes its conflict with it.
    connect(&files, &ProjectFiles::fileRemoved, this, &MergeConflicts::dismiss);
}

const MergeConflict *MergeConflicts::find(const QString &path) const
{
    const auto it = m_conflicts.constFind(path);
    return it == m_conflicts.cend() ? nullptr : &*it;
}

void MergeConflicts::add(const QString &path, const MergeConflict &conflict)
{
    m_conflicts.insert(path, conflict);
    emit conflictChanged(path);
}

void MergeConflicts::resolve(const QString &path, LineMergeSide side)
{
    const auto it = m_conflicts.constFind(path);
    if (it == m_conflicts.cend())
        return;
    const MergeConflict conflict = *it;
    m_conflicts.erase(it);
    const auto node = m_files.index().constFind(path);
    if (node != m_files.index().cend()) {
        QString taken = conflict.result.resolved(side);
        if (node->contents != conflict.ours)
            taken = LineMerge::merge3(conflict.ours, node->contents, taken)
                        .resolved(LineMergeSide::Ours);
        if (taken != node->contents)
            m_session.updateContents(path, taken);
    }
    emit conflictChanged(path);
}

void MergeConflicts::dismiss(const QString &path)
{
    if (m_conflicts.remove(path))
        emit conflictChanged(path);
}
