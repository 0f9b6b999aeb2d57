/*
 * Keeps each path's unsettled three-way merge conflict and, once the user picks how to settle it,
 * writes the settled text into the file as an ordinary session edit. Conflicts live only in
 * memory, keyed by path; a removed file drops its conflict, and every gain, change or loss is
 * announced with conflictChanged.
 */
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
    settle(path, [side](const MergeConflict &conflict) { return conflict.result.resolved(side); });
}

void MergeConflicts::resolveByEditing(const QString &path)
{
    settle(path, [](const MergeConflict &conflict) {
        return conflict.result.textWithMarkers(conflict.oursLabel, u"Base", conflict.theirsLabel);
    });
}

void MergeConflicts::settle(const QString &path,
                            const std::function<QString(const MergeConflict &)> &taken)
{
    const auto it = m_conflicts.constFind(path);
    if (it == m_conflicts.cend())
        return;
    // Copied out before the erase, since the erase invalidates the iterator and the conflict is
    // still needed below.
    const MergeConflict conflict = *it;
    m_conflicts.erase(it);
    const auto node = m_files.index().constFind(path);
    if (node != m_files.index().cend()) {
        QString text = taken(conflict);
        // The user typed since the conflict came up: a three-way merge with the old text as base
        // keeps those edits and takes the settled text elsewhere, and where both touch the same
        // lines the typed text wins.
        if (node->contents != conflict.ours)
            text = LineMerge::merge3(conflict.ours, node->contents, text)
                       .resolved(LineMergeSide::Ours);
        // No edit when nothing changes, so an unchanged file does not become dirty.
        if (text != node->contents)
            m_session.updateContents(path, text);
    }
    // Announced even when the file is gone, because the conflict was erased either way.
    emit conflictChanged(path);
}

void MergeConflicts::dismiss(const QString &path)
{
    if (m_conflicts.remove(path))
        emit conflictChanged(path);
}
