#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include "core/agent/TurnCheckpoint.h"
#include "core/session/TurnUndoOutcome.h"

class ProjectFiles;
class ProjectSession;

// The checkpoints of the session's agent turns: for each turn that changed files, every file
// as it was just before and just after each change, so the turn can be undone and redone, and
// nothing but its own files move when it is.
//
// Undo puts each touched file back; a file that changed since (the user, a later turn) is
// merged three-way instead (base: the turn's result, ours: the text now, theirs: the text
// before), and a merge that conflicts leaves the file as it is and goes to the session's merge
// conflicts. Redo is the same the other way round.
//
// Bounded: the texts of all checkpoints (and the bytes of the binary files they keep, stored
// once per content beside the chats file) stay under a cap, and the oldest checkpoints go
// first; a turn can be undone only while its checkpoint is kept. The checkpoints travel in the
// chats file with their conversations.
//
// A child of its session. UI thread only.
class TurnCheckpoints final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TurnCheckpoints)

public:
    static constexpr qint64 DefaultSizeCap = 16 * 1024 * 1024;
    static constexpr int DefaultCountCap = 40;

    TurnCheckpoints(ProjectSession &session, ProjectFiles &files);

    // ---- Recording (by the running turn) -------------------------------------------------
    void beginTurn(const QUuid &reply);
    // The file at `path` now, for a checkpoint: absent, its text, or its bytes on disk kept as
    // a blob. Nothing when it cannot be kept (too large to load, binary without a clone).
    std::optional<CheckpointState> stateOf(const QString &path);
    // Keeps bytes the turn wrote, named by their hash; nothing without a place to keep them.
    std::optional<CheckpointState> keepBlob(const QByteArray &bytes);
    void record(const QString &path, const CheckpointState &before, const CheckpointState &after);
    // The turn ended: its checkpoint is kept if it changed anything, then the cap is applied.
    void endTurn();

    // ---- Reading ----------------------------------------------------------------------------
    // Kept checkpoints, oldest first, with the one being recorded last.
    QList<TurnCheckpoint> checkpoints() const;
    const TurnCheckpoint *find(const QUuid &reply) const;
    bool canUndo(const QUuid &reply) const;
    bool canRedo(const QUuid &reply) const;
    // The characters and blob bytes kept.
    qint64 keptSize() const;

    // ---- Undo -------------------------------------------------------------------------------
    TurnUndoOutcome undo(const QUuid &reply);
    TurnUndoOutcome redo(const QUuid &reply);

    // ---- Persistence ------------------------------------------------------------------------
    // Replaces the kept checkpoints with restored ones (the cap applies).
    void restore(const QList<TurnCheckpoint> &checkpoints);
    // Where blobs are kept: beside the chats file; empty without one.
    QString blobFolder() const;

    // Seams for tests.
    void setCaps(qint64 size, int count);

signals:
    // A checkpoint was kept, dropped, undone or redone.
    void checkpointsChanged();
    // After an undo or a redo, with what it did.
    void reverted(const QUuid &reply, const TurnUndoOutcome &outcome);

private:
    TurnUndoOutcome revert(const QUuid &reply, bool undo);
    void revertPath(const TurnCheckpoint &checkpoint, const QString &path, bool undo,
                    TurnUndoOutcome &outcome);
    bool write(const QString &path, const CheckpointState &state);
    qint64 sizeOf(const TurnCheckpoint &checkpoint) const;
    qint64 blobSize(const QString &name) const;
    void applyCaps();
    void dropUnusedBlobs();
    bool busy() const;

    ProjectSession &m_session;
    ProjectFiles &m_files;
    QList<TurnCheckpoint> m_kept;
    std::optional<TurnCheckpoint> m_recording;
    qint64 m_sizeCap = DefaultSizeCap;
    int m_countCap = DefaultCountCap;
    mutable QHash<QString, qint64> m_blobSizes;
};
