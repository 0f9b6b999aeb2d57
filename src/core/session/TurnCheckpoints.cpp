/*
 * Records each agent turn's file changes as before and after states, and replays them backwards or
 * forwards on demand. Recording runs from beginTurn through record calls to endTurn, which keeps
 * the checkpoint only if it changed something and then trims the kept list by count and total
 * size, oldest first. Undo and redo carry each path's changes over the file as it is now, either
 * straight or by a three-way line merge; clashes go to the session's merge conflicts, and every
 * path is tallied in the outcome. Binary contents are kept once per hash beside the chats file and
 * deleted when no checkpoint names them.
 */
#include "core/session/TurnCheckpoints.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/AtomicFile.h"
#include "core/base/PrivateFolder.h"
#include "core/editor/LineMerge.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/ClonePath.h"
#include "core/session/MergeConflicts.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"

using namespace Qt::StringLiterals;

namespace {

// One change carried over onto a file that may have moved on since: straight when the file is
// still as the change found it, merged three-way when it is not.
struct Step {
    // With conflict set, a text merge clashed; with neither state nor conflict, the file could not
    // be merged at all (a blob).
    std::optional<CheckpointState> state; // nothing: the change could not be carried over
    // True when the state came from a three-way merge; revertPath then lists the path as merged
    // rather than restored.
    bool merged = false;
    std::optional<LineMergeResult> conflict;
};

// Three cases: the file is still at `from`, so it simply becomes `to`; it is already at `to`, so
// it stays; otherwise it is merged. For example, redoing a→b on a file that already reads b leaves
// it as b.
Step carry(const CheckpointState &now, const CheckpointState &from, const CheckpointState &to)
{
    if (now == from)
        return {to, false, std::nullopt};
    if (now == to)
        return {now, false, std::nullopt};
    // Bytes have no lines to merge: a binary file changed since is left to the user.
    if (now.isBlob() || from.isBlob() || to.isBlob())
        return {std::nullopt, false, std::nullopt};
    // Base is where the change started, ours the file now, theirs where the change leads.
    const LineMergeResult merge = LineMerge::merge3(from.value, now.value, to.value);
    if (merge.hasConflicts())
        return {std::nullopt, false, merge};
    const QString text = merge.text();
    // A clean merge that leaves no text while the target is absent yields absence, so the file is
    // deleted rather than left empty.
    if (to.isAbsent() && text.isEmpty())
        return {CheckpointState::absent(), true, std::nullopt};
    return {CheckpointState::text(text), true, std::nullopt};
}

// The changes of one file carried over in order, one at a time, so an edit made between two of
// them survives; when that fails, the whole span at once.
Step carryAll(const CheckpointState &now, const QList<TurnFileChange> &changes, bool undo)
{
    // For undo, each change runs backwards, from its after to its before.
    const auto from = [undo](const TurnFileChange &c) { return undo ? c.after : c.before; };
    const auto to = [undo](const TurnFileChange &c) { return undo ? c.before : c.after; };
    // Starts from the file now; each step that succeeds feeds its state into the next one.
    Step result{now, false, std::nullopt};
    for (const TurnFileChange &change : changes) {
        const Step step = carry(*result.state, from(change), to(change));
        if (!step.state) {
            // The first step that fails ends the chain, and its conflict (or plain failure)
            // becomes the result.
            result = step;
            break;
        }
        result.state = step.state;
        result.merged = result.merged || step.merged;
    }
    // A chain that fails partway is tried once more as a single span, from the first change's
    // start to the last change's end. Example: with changes a→b and b→c over a file at x, one
    // merge a→c is tried after the step-by-step merge fails. A single change has no wider span to
    // try.
    if (!result.state && changes.size() > 1)
        return carry(now, from(changes.first()), to(changes.last()));
    return result;
}

QString sha256Hex(const QByteArray &bytes)
{
    // The hex hash names the blob file, and write checks it again when the blob is read back.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

TurnCheckpoints::TurnCheckpoints(ProjectSession &session, ProjectFiles &files)
    : QObject(&session)
    , m_session(session)
    , m_files(files)
{
}

void TurnCheckpoints::beginTurn(const QUuid &reply)
{
    // A checkpoint already being recorded is replaced without being kept.
    m_recording = TurnCheckpoint{reply, {}, false};
}

std::optional<CheckpointState> TurnCheckpoints::stateOf(const QString &path)
{
    const auto node = m_files.index().constFind(path);
    // A path missing from the index is recorded as absent, so undoing a file's creation deletes
    // it.
    if (node == m_files.index().cend())
        return CheckpointState::absent();
    if (node->isGroup() || node->isTooLarge())
        return std::nullopt;
    if (!node->isBinary)
        return CheckpointState::text(node->contents);
    // Binary files are read from the clone on disk; without a local clone or a resolvable path
    // there is nothing to keep.
    const std::optional<QString> &root = m_session.localURL();
    const std::optional<QString> absolute = root ? ClonePath::resolve(*root, path) : std::nullopt;
    if (!absolute)
        return std::nullopt;
    QFile file(*absolute);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return keepBlob(file.readAll());
}

std::optional<CheckpointState> TurnCheckpoints::keepBlob(const QByteArray &bytes)
{
    const QString folder = blobFolder();
    if (folder.isEmpty())
        return std::nullopt;
    const QString name = sha256Hex(bytes);
    const QString file = folder + u'/' + name;
    // Because the name is the content hash, identical bytes are written only once.
    if (!QFileInfo::exists(file)) {
        if (!PrivateFolder::make(folder, ChatStore::chatsRoot()) ||
            !AtomicFile::writePrivate(file, bytes))
            return std::nullopt;
    }
    // The size is cached so cap checks need not stat the file.
    m_blobSizes.insert(name, bytes.size());
    return CheckpointState::blob(name);
}

void TurnCheckpoints::record(const QString &path, const CheckpointState &before,
                             const CheckpointState &after)
{
    // Nothing is recorded outside a turn, nor a change that leaves the state as it was.
    if (!m_recording || before == after)
        return;
    m_recording->changes.append(TurnFileChange{path, before, after});
    // The chats file carries the checkpoint being made, so a turn cut short by a crash can
    // still be undone.
    m_session.scheduleChatPersist();
}

void TurnCheckpoints::endTurn()
{
    if (!m_recording)
        return;
    // The recording is cleared before anything is emitted, so busy() no longer reports a running
    // turn to listeners.
    TurnCheckpoint finished = std::move(*m_recording);
    m_recording.reset();
    if (finished.changes.isEmpty())
        return;
    m_kept.append(std::move(finished));
    // The cap can drop the new checkpoint too, when its size alone exceeds the size cap.
    applyCaps();
    emit checkpointsChanged();
}

QList<TurnCheckpoint> TurnCheckpoints::checkpoints() const
{
    QList<TurnCheckpoint> all = m_kept;
    // The turn in progress is listed once it has a change, so dropUnusedBlobs keeps the blobs it
    // has just written.
    if (m_recording && !m_recording->changes.isEmpty())
        all.append(*m_recording);
    return all;
}

const TurnCheckpoint *TurnCheckpoints::find(const QUuid &reply) const
{
    // Only kept checkpoints are searched, so the turn still being recorded cannot be undone yet.
    const auto it = std::find_if(m_kept.cbegin(), m_kept.cend(),
                                 [&](const TurnCheckpoint &c) { return c.reply == reply; });
    return it == m_kept.cend() ? nullptr : &*it;
}

bool TurnCheckpoints::canUndo(const QUuid &reply) const
{
    const TurnCheckpoint *checkpoint = find(reply);
    // Undo and redo are both refused while a turn is recording or the agent is busy.
    return checkpoint && !checkpoint->undone && !busy();
}

bool TurnCheckpoints::canRedo(const QUuid &reply) const
{
    const TurnCheckpoint *checkpoint = find(reply);
    return checkpoint && checkpoint->undone && !busy();
}

bool TurnCheckpoints::busy() const
{
    return m_recording.has_value() || m_session.agentPane().agentBusy();
}

TurnUndoOutcome TurnCheckpoints::undo(const QUuid &reply)
{
    return revert(reply, true);
}

TurnUndoOutcome TurnCheckpoints::redo(const QUuid &reply)
{
    return revert(reply, false);
}

TurnUndoOutcome TurnCheckpoints::revert(const QUuid &reply, bool undo)
{
    TurnUndoOutcome outcome;
    // A refused request returns done as false with every list empty.
    if (undo ? !canUndo(reply) : !canRedo(reply))
        return outcome;
    // A copy, so the loop stays valid if m_kept changes while files are being written.
    const TurnCheckpoint checkpoint = *find(reply);
    for (const QString &path : checkpoint.paths())
        revertPath(checkpoint, path, undo, outcome);
    // The checkpoint may have been dropped meanwhile by nothing but a cap; look it up again.
    const auto it = std::find_if(m_kept.begin(), m_kept.end(),
                                 [&](const TurnCheckpoint &c) { return c.reply == reply; });
    // The flag is set only if the checkpoint is still kept; the outcome is reported either way.
    if (it != m_kept.end())
        it->undone = undo;
    outcome.done = true;
    // Saved now rather than scheduled, unlike record.
    m_session.persistChatNow();
    emit checkpointsChanged();
    emit reverted(reply, outcome);
    return outcome;
}

void TurnCheckpoints::revertPath(const TurnCheckpoint &checkpoint, const QString &path, bool undo,
                                 TurnUndoOutcome &outcome)
{
    const std::optional<CheckpointState> now = stateOf(path);
    // An unreadable state (too large to load, binary with no clone) leaves the file untouched and
    // lists it as skipped.
    if (!now) {
        outcome.skipped.append(path);
        return;
    }
    QList<TurnFileChange> changes = checkpoint.changesTo(path);
    // Undo replays a file's changes newest first.
    if (undo)
        std::reverse(changes.begin(), changes.end());
    const Step result = carryAll(*now, changes, undo);
    if (result.conflict) {
        MergeConflict conflict;
        conflict.result = *result.conflict;
        conflict.ours = now->value;
        conflict.oursLabel = u"Mine"_s;
        conflict.theirsLabel = undo ? u"Earlier Version"_s : u"Turn's Version"_s;
        conflict.message =
            (undo ? u"%1 changed after the turn in the lines the turn changed: your text is "
                    u"kept, and the text from before the turn is beside it."_s
                  : u"%1 changed after the turn was undone in the lines the turn changes: your "
                    u"text is kept, and the turn's text is beside it."_s)
                .arg(path);
        m_session.mergeConflicts().add(path, conflict);
        outcome.conflicted.append(path);
        // A path that is gone from the index keeps its conflict but is not opened.
        if (m_files.index().contains(path))
            m_session.open(path);
        return;
    }
    // A result equal to the file now is counted without any write; a failed carry or a failed
    // write counts as skipped.
    if (!result.state || (*result.state != *now && !write(path, *result.state))) {
        outcome.skipped.append(path);
        return;
    }
    (result.merged ? outcome.merged : outcome.restored).append(path);
}

bool TurnCheckpoints::write(const QString &path, const CheckpointState &state)
{
    AgentTurn &turn = m_session.agentTurn();
    switch (state.kind) {
    case CheckpointState::Kind::Absent:
        // A delete counts only if the path has actually left the index afterwards.
        return turn.applyAgentDelete(path) && !m_files.index().contains(path);
    case CheckpointState::Kind::Text:
        return turn.applyAgentEdit(path, state.value);
    case CheckpointState::Kind::Blob: {
        QFile file(blobFolder() + u'/' + state.value);
        if (blobFolder().isEmpty() || !file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        // A blob whose bytes no longer match its hash name is not written back.
        if (sha256Hex(bytes) != state.value)
            return false;
        return turn.applyAgentAsset(path, QString::fromLatin1(bytes.toBase64()));
    }
    }
    return false;
}

void TurnCheckpoints::restore(const QList<TurnCheckpoint> &checkpoints)
{
    // The cap applies at once and may delete blobs that no restored checkpoint names.
    m_kept = checkpoints;
    applyCaps();
    emit checkpointsChanged();
}

QString TurnCheckpoints::blobFolder() const
{
    const std::optional<QString> chats = m_session.chatStore().chatFileURL();
    if (!chats)
        return {};
    QString folder = *chats;
    // Example: a chats file named c.json gives the folder c.checkpoints.
    folder.chop(5); // ".json"
    return folder + u".checkpoints"_s;
}

void TurnCheckpoints::setCaps(qint64 size, int count)
{
    // The caps take effect at once, so lowering one drops checkpoints straight away.
    m_sizeCap = size;
    m_countCap = count;
    applyCaps();
}

qint64 TurnCheckpoints::blobSize(const QString &name) const
{
    const auto known = m_blobSizes.constFind(name);
    // Sizes not cached yet (blobs of restored checkpoints, for instance) are read from disk and
    // cached; a missing file reads as 0.
    if (known != m_blobSizes.cend())
        return *known;
    const qint64 size = QFileInfo(blobFolder() + u'/' + name).size();
    m_blobSizes.insert(name, size);
    return size;
}

qint64 TurnCheckpoints::sizeOf(const TurnCheckpoint &checkpoint) const
{
    // Blob bytes are added per checkpoint, so a blob shared by two checkpoints counts in both.
    qint64 size = checkpoint.size();
    for (const QString &blob : checkpoint.blobs())
        size += blobSize(blob);
    return size;
}

qint64 TurnCheckpoints::keptSize() const
{
    qint64 size = 0;
    for (const TurnCheckpoint &checkpoint : m_kept)
        size += sizeOf(checkpoint);
    return size;
}

void TurnCheckpoints::applyCaps()
{
    bool dropped = false;
    // Drops the oldest until both caps hold, recomputing the size each round; for example, 41 kept
    // under a count cap of 40 drops one.
    while (!m_kept.isEmpty() && (m_kept.size() > m_countCap || keptSize() > m_sizeCap)) {
        m_kept.removeFirst();
        dropped = true;
    }
    if (dropped)
        dropUnusedBlobs();
}

void TurnCheckpoints::dropUnusedBlobs()
{
    const QString folder = blobFolder();
    if (folder.isEmpty())
        return;
    QSet<QString> used;
    // This includes the turn being recorded, so its fresh blobs survive.
    for (const TurnCheckpoint &checkpoint : checkpoints()) {
        for (const QString &blob : checkpoint.blobs())
            used.insert(blob);
    }
    // Every file in the folder that no checkpoint names is deleted.
    const QStringList stored = QDir(folder).entryList(QDir::Files);
    for (const QString &name : stored) {
        if (!used.contains(name)) {
            QFile::remove(folder + u'/' + name);
            m_blobSizes.remove(name);
        }
    }
}
