#pragma once

#include <exception>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/session/SaveResult.h"

class ProjectFiles;
class ProjectSession;

// Moves a session's edits to the repository: writes the dirty files into the clone, commits
// everything and pushes the main branch (saving), or only writes them (autosaving). Opening a
// clone is ProjectOpener's.
//
// A child of its session; `isSaving` is its own state, true while a save runs, and the lock
// that keeps two saves from overlapping. The running save holds the saver by a guarded pointer:
// a save whose window goes away while git works ends quietly without touching anything.
class SessionSaver final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionSaver)

    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)

public:
    // The refspec every save pushes.
    static inline const QString MainRefspec = QStringLiteral("HEAD:refs/heads/main");

    // Reads the clone and the journal through `session`, and changes only `files`.
    SessionSaver(ProjectSession &session, ProjectFiles &files);

    bool isSaving() const { return m_isSaving; }

    // Starts a save unless one runs; a failure becomes an assistant message "Save failed: …"
    // in the active conversation, the only place it is shown.
    void save();
    // Throws ProjectError ("A save is already in progress.", a write failure) or git's GitError.
    // Paths edited while the save ran stay dirty, so the next save writes them again.
    QCoro::Task<void> saveNow(std::optional<QString> message = std::nullopt);
    // saveNow that also returns the commit holding the saved work: the service's main branch
    // is at it once the save is done, whatever HEAD does afterwards.
    QCoro::Task<QString> saveNowReturningCommit(std::optional<QString> message);
    // Writes the dirty text files into the clone and nothing else: no state changes, every
    // failure ignored.
    void autosaveToDisk();

    // Stages everything, commits and pushes; returns the committed paths (empty when git saw
    // no change), the resulting HEAD and whether anything was pushed. Blocks: run it off the
    // UI thread.
    static SaveResult commitAndPushAll(const QString &root, const std::optional<QString> &message);
    // "save: <file name>" for one path, else "save: <count> files".
    static QString saveMessage(const QSet<QString> &paths);

signals:
    void isSavingChanged();
    // A save started by `save()` (Ctrl+S) failed with `message`; its paths stay dirty.
    void saveFailed(const QString &message);

private:
    // The running save is the one writer of `isSaving`.
    void setIsSaving(bool saving);
    // Where a failure of `save()` goes: the active conversation.
    void showSaveFailure(std::exception_ptr error);
    static QCoro::Task<SaveResult> run(QPointer<SessionSaver> saver,
                                       std::optional<QString> message);
    static QCoro::Task<void> savedOnly(QCoro::Task<SaveResult> saving);
    static QCoro::Task<QString> committedHead(QCoro::Task<SaveResult> saving);

    ProjectSession &m_session;
    ProjectFiles &m_files;
    bool m_isSaving = false;
};
