// The part of saving that takes in another clone's work: following what a merge put into the
// clone, and asking the user about the files it could not settle.
#include "core/session/SessionSaver.h"

#include <QStringList>

#include "core/base/ProjectError.h"
#include "core/base/ProjectLayout.h"
#include "core/editor/LineMerge.h"
#include "core/git/GitChangedFile.h"
#include "core/git/GitFileConflict.h"
#include "core/session/MergeConflicts.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"

using namespace Qt::StringLiterals;

namespace {

// Names of files for a chat sentence, bounded so a huge merge stays one readable line.
QString fileList(QStringList paths)
{
    constexpr qsizetype shown = 5;
    paths.sort();
    if (paths.size() <= shown)
        return paths.join(u", "_s);
    return paths.first(shown).join(u", "_s) + u" and %1 more"_s.arg(paths.size() - shown);
}

// The conflict as the view shows it. Records that clash where their lines do not (a pin of one
// shot to two takes, written on different lines) are offered as the whole file each way.
LineMergeResult conflictResult(const GitFileConflict &conflict)
{
    LineMergeResult result = LineMerge::merge3(conflict.base, conflict.ours, conflict.theirs);
    if (!result.hasConflicts())
        result.chunks = {LineMergeChunk{true, {}, conflict.ours, conflict.base, conflict.theirs}};
    return result;
}

bool changesSidebarStructure(const QString &path)
{
    return path == ProjectLayout::manifestFile ||
           ProjectLayout::isInside(path, ProjectLayout::deliverablesFolder);
}

} // namespace

void SessionSaver::checkDecisionsTaken()
{
    QStringList undecided;
    for (auto it = m_awaitingDecision.begin(); it != m_awaitingDecision.end();) {
        if (m_session.mergeConflicts().contains(*it)) {
            undecided.append(*it);
            ++it;
        } else {
            it = m_awaitingDecision.erase(it);
        }
    }
    if (!undecided.isEmpty())
        throw ProjectError(
            u"Choose which version to keep of %1, then save again."_s.arg(fileList(undecided)));
}

void SessionSaver::followArrivedFiles(const QList<GitChangedFile> &arrived,
                                      const Snapshot &snapshot)
{
    bool structural = false;
    QList<GitFileConflict> clashes;
    for (const GitChangedFile &file : arrived) {
        followArrivedFile(file, snapshot, clashes);
        structural = structural || changesSidebarStructure(file.path);
    }
    if (structural)
        m_session.rebuildDeliverablesSection();
    // The typing stays; saved as it is, it would undo their change unseen.
    awaitDecisions(clashes);
}

void SessionSaver::followArrivedFile(const GitChangedFile &file, const Snapshot &snapshot,
                                     QList<GitFileConflict> &clashes)
{
    const FileIndex &index = m_files.index();
    const auto node = index.constFind(file.path);
    const bool typedMeanwhile = m_files.dirtyPaths().contains(file.path);
    if (file.deleted) {
        // Typed into while the save ran: the typing stays, and the next save brings it back.
        if (node == index.cend() || typedMeanwhile)
            return;
        m_files.removeFilesBelow(file.path);
        m_session.close(file.path);
        if (!changesSidebarStructure(file.path))
            m_session.removeFromSidebar(file.path);
        return;
    }
    if (node == index.cend()) {
        const ProjectFile added(file.path, std::nullopt, file.text, {}, std::nullopt,
                                file.isBinary);
        m_files.insertFile(added);
        if (!changesSidebarStructure(file.path))
            m_session.insertIntoSidebar(added);
        return;
    }
    if (node->isGroup() || node->isBinary || node->isTooLarge() || file.isBinary)
        return;
    QString text = file.text;
    if (typedMeanwhile) {
        // What this save wrote is the common ancestor of the typing and the merged text.
        const std::optional<QString> written = snapshot.value(file.path);
        if (!written)
            return;
        const LineMergeResult merged = LineMerge::merge3(*written, node->contents, file.text);
        if (merged.hasConflicts()) {
            clashes.append({file.path, *written, node->contents, file.text});
            return;
        }
        text = merged.text();
    }
    m_files.setFileContents(file.path, text);
}

QString SessionSaver::presentConflicts(const QList<GitFileConflict> &conflicts)
{
    QStringList paths;
    for (const GitFileConflict &conflict : conflicts) {
        MergeConflict pending;
        pending.result = conflictResult(conflict);
        const auto node = m_files.index().constFind(conflict.path);
        pending.ours = node != m_files.index().cend() ? node->contents : conflict.ours;
        pending.oursLabel = u"Mine"_s;
        pending.theirsLabel = u"Theirs"_s;
        pending.message =
            u"Someone else saved %1 while you were editing it, and both of you "
            u"changed the same part: your text is kept, and theirs is beside it."_s.arg(
                conflict.path);
        m_session.mergeConflicts().add(conflict.path, pending);
        m_awaitingDecision.insert(conflict.path);
        paths.append(conflict.path);
    }
    for (const QString &path : std::as_const(paths))
        m_session.open(path);
    return u"Someone else changed the same lines of %1. Nothing is lost: keep either version or "
           u"edit both, then save again to finish."_s.arg(fileList(paths));
}

void SessionSaver::askForDecisions(const QList<GitFileConflict> &conflicts)
{
    if (conflicts.isEmpty())
        return;
    // The save did not reach the service: it fails, and its message is what the chat shows.
    throw ProjectError(presentConflicts(conflicts));
}

void SessionSaver::awaitDecisions(const QList<GitFileConflict> &conflicts)
{
    if (conflicts.isEmpty())
        return;
    m_session.appendAssistantMessage(presentConflicts(conflicts));
}
