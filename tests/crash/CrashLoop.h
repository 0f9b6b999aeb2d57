#pragma once

#include <QRandomGenerator>
#include <QString>

#include <qcoro/qcorotask.h>

class ProjectSession;

// The operations a kill may interrupt, run one after another on an open session until the
// process is killed. Each begins with a "begin <kind> <seq> <path>" line and, once it reached its
// durability point, ends with one line the driver holds the clone to:
//   saved <seq> <path> <commit>     committed and pushed
//   autosaved <seq> <path>          written into the clone
//   agent <seq> <path>              an agent turn's edit, written and the turn closed
//   chats <seq> <sha256>            the chats file holds message "chat <seq>"
// Every edit appends the line "edit <seq>" to its file, so a later edit keeps the earlier ones.
//
// Typing is the one operation without a durability point of its own: random inserts and deletes
// at random places of the "bible/typed-<n>.md" files, through the session's updateContents, each
// announced just before it is made (so an announced keystroke may be lost to the kill, an
// unannounced one never exists) as
//   typed <unix ms> <path> <position> <removed> =<inserted, percent-encoded>
// The recovery journal is what brings them back after a kill.
class CrashLoop {
public:
    enum class Kind { Save, Autosave, Chats, Agent, Type };

    // Percentages of saves, autosaves, chats writes and keystrokes; agent turns take the rest.
    struct Mix {
        int save = 30;
        int autosave = 25;
        int chats = 25;
        int typing = 0;
    };

    CrashLoop(ProjectSession &session, quint64 seed, qint64 firstSeq, Mix mix);

    // Runs `count` operations (stops early, returning false, when a save fails).
    QCoro::Task<bool> run(int count);
    // One save of one fresh edit: what a reopened clone must still be able to do.
    QCoro::Task<bool> saveOnce();

    static QString kindName(Kind kind);
    // "text <path> =<percent-encoded text>" for every typed file the session holds, and
    // "dirty <path>" for each of them that is dirty: what typing starts from, or what a reopen
    // brought back.
    static void announceTypedFiles(const ProjectSession &session);

private:
    QCoro::Task<bool> runOne(Kind kind, qint64 seq, QString path);
    QCoro::Task<bool> save(qint64 seq, QString path);
    void autosave(qint64 seq, const QString &path);
    void chats(qint64 seq, const QString &path);
    QCoro::Task<void> agentTurn(qint64 seq, QString path);
    QCoro::Task<void> type();
    QString randomText(int length);

    // The file's text with "edit <seq>" appended; a file the session lacks starts empty.
    QString editedText(qint64 seq, const QString &path);
    void edit(qint64 seq, const QString &path);
    Kind pickKind();
    QString pickPath();

    ProjectSession &m_session;
    QRandomGenerator m_random;
    Mix m_mix;
    qint64 m_nextSeq;
};
