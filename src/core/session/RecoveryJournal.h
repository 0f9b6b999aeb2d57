#pragma once

#include <chrono>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "core/session/RecoveryScan.h"

class ProjectFiles;
class ProjectSession;

// Keeps every unsaved text of a session in a journal outside the clone, so a kill, a crash or a
// power cut loses at most the last moment of typing. Each dirty file's text reaches
// `<data>/Slatebox/Recovery/<org>/<slug>/<sha1 of path>.txt` at most `writeDelay` after it
// changed (a burst of changes is one write), written on a thread of its own, atomically and
// synced, with the clone's HEAD and the time. A path that stops being dirty (a save, a delete)
// or that an autosave wrote loses its entry; when the session goes, an empty journal folder
// goes with it. The folders are the user's only (0700), the entries too (0600).
//
// On open, `scan` (off the UI thread) sorts the entries: one written against the clone as it is
// comes back into the session as an unsaved edit with `restore`, and the window tells how many;
// one whose file changed on disk since, or whose commit is no longer HEAD, is never applied:
// it is moved into the "Kept" folder and offered as a file to look at.
//
// A child of its session, on the UI thread; the writes and removals run in order on one thread.
class RecoveryJournal final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecoveryJournal)

public:
    static constexpr std::chrono::milliseconds writeDelay{250};

    // Follows the edits of `files`, and puts recovered texts back through the session's
    // operations.
    RecoveryJournal(ProjectSession &session, ProjectFiles &files);
    // Waits for the writes and removals under way; removes the project's folder when no entry
    // is left in it.
    ~RecoveryJournal() override;

    // The journal folder of a project; empty for an org or slug that is not a valid name.
    static QString folderFor(const QString &org, const QString &slug);
    // Reads and sorts a project's journal; for a worker thread (it reads git and files).
    static RecoveryScan scan(const QString &root, const QString &org, const QString &slug);
    static QCoro::Task<RecoveryScan> scanLater(QString root, QString org, QString slug);

    // Puts the scanned texts into the session as unsaved edits (new files included) and
    // remembers what it did for `discardRecovered`. Writes nothing into the clone.
    void restore(const RecoveryScan &scan);
    // Puts back the clone's text of every restored file (a restored file the clone lacks goes
    // from the index) and drops the restored and kept entries.
    void discardRecovered();
    // Forgets what was recovered, keeping the edits; the notice goes.
    void dismissRecovered();

    // How many files `restore` brought back, and when the newest of them was written.
    int recoveredCount() const { return int(m_restored.size()); }
    QDateTime recoveredAt() const { return m_recoveredAt; }
    // The kept entries' files, to be looked at; they stay until discarded.
    const QStringList &keptFiles() const { return m_keptFiles; }
    bool hasNotice() const { return !m_restored.isEmpty() || !m_keptFiles.isEmpty(); }
    // "Recovered unsaved changes to N files from <time>." and a word on the kept entries.
    static QString noticeText(int recovered, const QDateTime &at, int kept);
    QString noticeText() const;

    // An autosave wrote `text` to `path`: the clone holds it, so its entry goes.
    void fileWritten(const QString &path, const QString &text);
    // Blocks until every write and removal asked for so far reached the disk.
    void waitForWrites();

signals:
    void recoveredChanged();

private:
    void schedule(const QString &path);
    void scheduleAllDirty();
    void forget(const QString &path);
    void writePending();
    void writeFinished();
    QString folder() const;

    ProjectSession &m_session;
    ProjectFiles &m_files;
    QTimer m_delay;
    QSet<QString> m_pending;
    bool m_writing = false;
    // One thread, so writes and removals reach the disk in the order they were asked for.
    QThreadPool m_disk;
    // Restored path -> whether it was dirty before, and its text then (absent: no node).
    struct Before {
        bool dirty = false;
        std::optional<QString> text;
    };
    QHash<QString, Before> m_restored;
    QDateTime m_recoveredAt;
    QStringList m_keptFiles;
};
