#pragma once

#include <exception>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/session/SaveResult.h"

struct GitChangedFile;
struct GitFileConflict;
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
    // Files whose merge with another clone's work stopped for a decision outside a save (when
    // the project opened): each opens with both versions, the chat names them, and the next
    // save completes the merge once they are decided.
    void awaitDecisions(const QList<GitFileConflict> &conflicts);
    // Writes the dirty text files into the clone and nothing else: no state changes, every
    // failure ignored.
    void autosaveToDisk();

    // How many times a save merges another clone's work and pushes again before it gives up.
    static constexpr int MergeRounds = 5;

    // Stages everything, commits and pushes; returns the committed paths (empty when git saw
    // no change), the resulting HEAD and whether anything was pushed. A push refused because
    // another clone pushed first is followed by a merge of that work and a new push, up to
    // `MergeRounds` times; a merge that needs a decision stops the save before its commit.
    // Blocks: run it off the UI thread.
    static SaveResult commitAndPushAll(const QString &root, const std::optional<QString> &message);
    // Pushes, and while origin refuses because another clone pushed first, merges that work
    // and pushes again; fills `result` with what arrived and what needs a decision.
    static void pushMergingAsNeeded(const QString &root, SaveResult &result);
    // "save: <file name>" for one path, else "save: <count> files".
    static QString saveMessage(const QSet<QString> &paths);

signals:
    void isSavingChanged();
    // A save started by `save()` (Ctrl+S) failed with `message`; its paths stay dirty.
    void saveFailed(const QString &message);

private:
    using Snapshot = QHash<QString, std::optional<QString>>;

    // The running save is the one writer of `isSaving`.
    void setIsSaving(bool saving);
    // Where a failure of `save()` goes: the active conversation.
    void showSaveFailure(std::exception_ptr error);
    static QCoro::Task<SaveResult> run(QPointer<SessionSaver> saver,
                                       std::optional<QString> message);
    static QCoro::Task<void> savedOnly(QCoro::Task<SaveResult> saving);
    static QCoro::Task<QString> committedHead(QCoro::Task<SaveResult> saving);
    // Throws ProjectError while a file of a stopped merge still waits for its decision.
    void checkDecisionsTaken();
    // Brings the session's files, sidebar and tabs to what a merge put into the clone. A file
    // typed into while the save ran keeps the typing on top of the merged text.
    void followArrivedFiles(const QList<GitChangedFile> &arrived, const Snapshot &snapshot);
    // Typing that clashes with the merged text goes into `clashes`, to be decided.
    void followArrivedFile(const GitChangedFile &file, const Snapshot &snapshot,
                           QList<GitFileConflict> &clashes);
    // Shows each conflicted file with both versions and returns the sentence that names them.
    QString presentConflicts(const QList<GitFileConflict> &conflicts);
    // Shows each conflicted file with both versions, then throws ProjectError naming the files
    // that need a decision (the save's failure, which the chat shows).
    void askForDecisions(const QList<GitFileConflict> &conflicts);

    ProjectSession &m_session;
    ProjectFiles &m_files;
    bool m_isSaving = false;
    // Files of a stopped merge: the next save completes the merge once none has a conflict.
    QSet<QString> m_awaitingDecision;
};
