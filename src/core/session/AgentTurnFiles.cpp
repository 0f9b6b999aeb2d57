/*
 * Applies the agent's file events (edits, base64 assets, deletions) to the project files in
 * memory, the clone on disk and the sidebar. The stream calls the `...FromAgent` handlers. Each
 * one checks the path and compares the user's current text with the agent's last known text. It
 * then merges, keeps the user's text, or calls the matching `applyAgent...` method, and records a
 * checkpoint. The `applyAgent...` methods make the change and check the path again, so they also
 * work on their own. `m_agentKnown` is shared state: `rememberSnapshot` resets it at send, edits
 * add to it, and deletions remove from it.
 */
#include "core/session/AgentTurn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/AtomicFile.h"
#include "core/base/ProjectLayout.h"
#include "core/base/UserFacingError.h"
#include "core/editor/LineMerge.h"
#include "core/platform/Trash.h"
#include "core/session/ClonePath.h"
#include "core/session/CloneWriter.h"
#include "core/session/MergeConflicts.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"
#include "core/session/RecoveryJournal.h"
#include "core/session/TurnCheckpoints.h"

using namespace Qt::StringLiterals;

namespace {

// The manifest, or anything inside the deliverables folder, shapes the deliverables section, so
// changing it asks the session to rebuild that section.
bool rebuildsDeliverables(const QString &path)
{
    return path == ProjectLayout::manifestFile ||
           ProjectLayout::isInside(path, ProjectLayout::deliverablesFolder);
}

// Staged in the clone's `.git` folder, as CloneWriter does: a temporary file a killed run left
// in the working tree would be committed by the next save.
bool writeBytes(const QString &root, const QString &absolute, const QByteArray &bytes)
{
    // The parent folder is made first, so an asset in a folder that is new to the clone can still
    // be written.
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    return AtomicFile::writeStagedIn(root + u"/.git"_qs, absolute, bytes);
}

QString mergedNote(const QString &path)
{
    return u"\u00B7 Merged with your edits to "_s + path;
}

QString conflictNote(const QString &path)
{
    return u"\u00B7 Kept your edits to %1: they conflict with the agent's, whose version is shown "
           u"beside them"_s.arg(path);
}

QString keptNote(const QString &path)
{
    return u"\u00B7 Kept %1: you edited it while the agent deleted it"_s.arg(path);
}

} // namespace

// Only files the index holds as non-binary get a known text; absent or binary ones are left out.
// Every indexed path is also recorded, so `agentBase` can tell a file that appeared after the
// send.
void AgentTurn::rememberSnapshot(const QList<AgentChatBody::File> &files)
{
    m_agentKnown.clear();
    for (const AgentChatBody::File &file : files) {
        const auto node = m_files.index().constFind(file.path);
        if (node != m_files.index().cend() && !node->isBinary)
            m_agentKnown.insert(file.path, file.contents);
    }
    const QList<QString> paths = m_files.index().keys();
    m_indexedAtSend = QSet<QString>(paths.cbegin(), paths.cend());
}

std::optional<QString> AgentTurn::agentBase(const QString &path) const
{
    const auto known = m_agentKnown.constFind(path);
    if (known != m_agentKnown.cend())
        return *known;
    // A file the agent was never shown: anything in it now is the user's.
    if (!m_indexedAtSend.contains(path))
        return QString();
    // Indexed at send but without a known text: there is no base, so no staleness check is made
    // and the agent's text applies as it is.
    return std::nullopt;
}

std::optional<QString> AgentTurn::userText(const QString &path) const
{
    const auto node = m_files.index().constFind(path);
    // Binary, too-large and group entries have no text to compare.
    if (node == m_files.index().cend() || node->isBinary || node->isTooLarge() || node->isGroup())
        return std::nullopt;
    return node->contents;
}

void AgentTurn::editFromAgent(const QString &path, const QString &contents)
{
    std::optional<QString> absolute;
    if (!acceptsPath(path, absolute)) {
        refuse(path);
        return;
    }
    TurnCheckpoints &checkpoints = m_session.turnCheckpoints();
    // Read before any change so the checkpoint holds the prior state; when it is absent, no
    // checkpoint is recorded.
    const std::optional<CheckpointState> before = checkpoints.stateOf(path);
    const std::optional<QString> mine = userText(path);
    const std::optional<QString> base = agentBase(path);
    // Stored even when the edit is merged or conflicts, so the agent's next edit of this file is
    // compared against its own text.
    m_agentKnown.insert(path, contents);

    // The user typed into the file after the agent was shown it: the agent's change is carried
    // over onto the user's text, never over it.
    QString text = contents;
    // Stale only when both texts exist and differ. A file without user text (binary, too large,
    // absent) takes the agent's text unmerged.
    const bool stale = mine && base && *mine != *base;
    if (stale) {
        const LineMergeResult merge = LineMerge::merge3(*base, *mine, contents);
        // On conflict nothing is written: the user's text stays, a conflict is recorded and the
        // file is opened.
        if (merge.hasConflicts()) {
            keepUserText(path, *mine, merge);
            return;
        }
        text = merge.text();
    }
    if (!applyAgentEdit(path, text)) {
        refuse(path);
        return;
    }
    // The checkpoint records the text actually applied, which is the merged text when the file was
    // stale.
    if (before)
        checkpoints.record(path, *before, CheckpointState::text(text));
    if (stale)
        appendNoteToReply(mergedNote(path));
}

void AgentTurn::keepUserText(const QString &path, const QString &mine, const LineMergeResult &merge)
{
    MergeConflict conflict;
    conflict.result = merge;
    conflict.ours = mine;
    conflict.oursLabel = u"Mine"_s;
    conflict.theirsLabel = u"Agent's"_s;
    conflict.message = u"The agent changed %1 while you were editing it: your text is kept, and "
                       u"the agent's version is beside it."_s.arg(path);
    m_session.mergeConflicts().add(path, conflict);
    m_session.open(path);
    appendNoteToReply(conflictNote(path));
}

void AgentTurn::assetFromAgent(const QString &path, const QString &dataBase64)
{
    std::optional<QString> absolute;
    if (!acceptsPath(path, absolute)) {
        refuse(path);
        return;
    }
    TurnCheckpoints &checkpoints = m_session.turnCheckpoints();
    const std::optional<CheckpointState> before = checkpoints.stateOf(path);
    // Its result is not checked here; undecodable data changes nothing, and the decode below then
    // skips the checkpoint.
    applyAgentAsset(path, dataBase64);
    const auto decoded = QByteArray::fromBase64Encoding(dataBase64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!before || !decoded)
        return;
    // `keepBlob` yields the state to record; without one the asset stays applied but no checkpoint
    // is made.
    if (const std::optional<CheckpointState> after = checkpoints.keepBlob(*decoded))
        checkpoints.record(path, *before, *after);
}

void AgentTurn::deleteFromAgent(const QString &path)
{
    std::optional<QString> absolute;
    if (!acceptsPath(path, absolute)) {
        refuse(path);
        return;
    }
    const std::optional<QString> mine = userText(path);
    const std::optional<QString> base = agentBase(path);
    // The user edited the file since the agent last knew it: the file is kept, and only a note is
    // added.
    if (mine && base && *mine != *base) {
        appendNoteToReply(keptNote(path));
        return;
    }
    TurnCheckpoints &checkpoints = m_session.turnCheckpoints();
    const std::optional<CheckpointState> before = checkpoints.stateOf(path);
    applyAgentDelete(path);
    // Checked after the delete: when the Trash refused, the file is still indexed, so no
    // checkpoint is made and its known text is kept.
    if (before && !m_files.index().contains(path)) {
        checkpoints.record(path, *before, CheckpointState::absent());
        m_agentKnown.remove(path);
    }
}

bool AgentTurn::acceptsPath(const QString &path, std::optional<QString> &absolute) const
{
    absolute.reset();
    if (!ClonePath::isClean(path))
        return false;
    const std::optional<QString> &root = m_session.localURL();
    // Without a clone folder `absolute` stays empty, so callers change memory only.
    if (!root || !QFileInfo(*root).isDir())
        return true;
    // `resolve` gives nothing for a path that would leave the clone, which refuses it.
    absolute = ClonePath::resolve(*root, path);
    return absolute.has_value();
}

bool AgentTurn::applyAgentEdit(const QString &path, const QString &contents)
{
    std::optional<QString> absolute;
    if (!acceptsPath(path, absolute))
        return false;
    const auto node = m_files.index().constFind(path);
    const bool created = node == m_files.index().cend();
    // The agent's text replaces a file too large to load whole: it becomes an ordinary file.
    if (created || node->isTooLarge())
        m_files.insertFile(ProjectFile(path, std::nullopt, contents));
    else
        m_files.setFileContents(path, contents);
    // Marked dirty even after a successful write to the clone.
    m_files.markDirty(path);
    if (absolute) {
        try {
            // The recovery journal records the write only when the writer reports it as written.
            if (CloneWriter::write(*m_session.localURL(), path, contents) ==
                CloneWriter::Outcome::Written)
                m_session.recoveryJournal().fileWritten(path, contents);
        } catch (const std::exception &) {
            // The file stays dirty in memory; the next save writes it again.
        }
    }
    if (rebuildsDeliverables(path)) {
        // A new file is inserted into the sidebar directly only when the section was not rebuilt.
        if (!m_session.rebuildDeliverablesSection() && created)
            m_session.insertIntoSidebar(m_files.index().value(path));
    } else if (created) {
        m_session.insertIntoSidebar(m_files.index().value(path));
    }
    return true;
}

bool AgentTurn::applyAgentAsset(const QString &path, const QString &dataBase64)
{
    std::optional<QString> absolute;
    if (!acceptsPath(path, absolute))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(dataBase64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Undecodable data is still accepted, so no refusal note follows; nothing changes.
    if (!decoded)
        return true;
    if (absolute)
        writeBytes(*m_session.localURL(), *absolute, *decoded);
    // Checked before the insert, which replaces any existing entry; only a new entry goes into the
    // sidebar.
    const bool existed = m_files.index().contains(path);
    const ProjectFile file(path, std::nullopt, QString(), {}, std::nullopt, true);
    m_files.insertFile(file);
    if (!existed)
        m_session.insertIntoSidebar(file);
    return true;
}

bool AgentTurn::applyAgentDelete(const QString &path)
{
    std::optional<QString> absolute;
    if (!acceptsPath(path, absolute))
        return false;
    // A path the index lacks has nothing to delete but counts as accepted.
    if (!m_files.index().contains(path))
        return true;
    // The disk goes first, and to the Trash: nothing the agent removes is gone for good, and
    // when the Trash refuses the item the session still shows what is really there.
    if (absolute) {
        const QFileInfo item(*absolute);
        try {
            // A dangling symlink reports `exists()` false yet is still moved to the Trash.
            if (item.exists() || item.isSymLink())
                Trash::current()->moveToTrash(*absolute);
        } catch (const UserFacingError &error) {
            // The Trash's own message goes into the reply, and the file stays indexed and open.
            appendNoteToReply(error.message());
            return true;
        }
    }
    FileIndex files = m_files.index();
    files.remove(path);
    m_files.setIndex(files);
    // Marked clean so that no pending save writes the removed file back.
    m_files.markClean({path});
    m_session.close(path);
    // Only paths inside the deliverables folder rely on a rebuilt section; everything else, the
    // manifest included, is removed from the sidebar directly.
    if (!(ProjectLayout::isInside(path, ProjectLayout::deliverablesFolder) &&
          m_session.rebuildDeliverablesSection()))
        m_session.removeFromSidebar(path);
    return true;
}
