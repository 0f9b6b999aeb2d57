// The recovery journal on a real clone: typing reaches it within a moment, privately; saves,
// autosaves and a clean close take entries away; after a kill the entries come back as unsaved
// edits on open, unless their file or commit moved on, in which case they are kept aside.
#include <memory>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "SessionRepo.h"
#include "core/git/GitClient.h"
#include "core/platform/AppFolders.h"
#include "core/session/ProjectOpener.h"
#include "core/session/ProjectSession.h"
#include "core/session/RecoveryEntry.h"
#include "core/session/RecoveryJournal.h"

namespace {

// The file every test edits; its committed text is "# World\n\nA harbour town.\n", checked after
// the discard.
const QString World = u"bible/world.md"_qs;
// Typed text that differs from the committed text, so a recovered edit can be told apart from the
// disk.
const QString Typed = u"# World\n\nA harbour town at night.\n"_qs;
// The mode the journal folder and its parents must have; QFile::permissions reports the owner and
// user flags together for the running user's own files, so both sets are listed.
constexpr QFileDevice::Permissions UserOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
// Read and write for the user only, with no execute bit.
constexpr QFileDevice::Permissions UserOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadUser | QFileDevice::WriteUser;

QString journalFolder()
{
    return RecoveryJournal::folderFor(u"acme"_qs, u"harbour"_qs);
}

QString entryFile(const QString &path)
{
    return journalFolder() + u'/' + RecoveryEntry::fileName(path);
}

// Reads and decodes the entry for path; nullopt while no entry file exists, so QTRY checks can
// poll until it appears.
std::optional<RecoveryEntry> entryOf(const QString &path)
{
    QFile file(entryFile(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return RecoveryEntry::decode(file.readAll());
}

// Opens the clone through the asynchronous opener, blocking on the event loop until it yields the
// session.
std::unique_ptr<ProjectSession> openClone(const SessionRepo &repo)
{
    return std::unique_ptr<ProjectSession>(
        QCoro::waitFor(ProjectOpener::open(repo.clone(), {u"acme"_qs, u"harbour"_qs})));
}

// Replaces to with a recursive copy of from; false as soon as a folder cannot be made or a file
// copied. A missing from leaves an empty to and gives true.
bool copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Ends the session as a kill would: the journal as written, the clone as it was before (the
// session's destructor writes the clone and empties the journal; both are put back).
bool endAsAKill(std::unique_ptr<ProjectSession> &session, const SessionRepo &repo)
{
    const QString aside = repo.scratch(u"journal-at-kill"_qs);
    // The copy comes first, since destroying the session empties the journal.
    if (!copyFolder(journalFolder(), aside))
        return false;
    session.reset();
    QDir(journalFolder()).removeRecursively();
    // checkout undoes the destructor's writes to tracked files and clean removes files it created,
    // such as a new draft.
    return copyFolder(aside, journalFolder()) &&
           SessionRepo::git({u"checkout"_qs, u"--"_qs, u"."_qs}, repo.clone()).first &&
           SessionRepo::git({u"clean"_qs, u"-fdq"_qs}, repo.clone()).first;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_RecoveryJournalIntegration : public QObject {
    Q_OBJECT
private slots:
    void init();
    void typingReachesAPrivateJournal();
    void savesAutosavesAndCloseTakeEntriesAway();
    void reopenSortsTheEntries_data();
    void reopenSortsTheEntries();
    void discardPutsBackTheClonesText();
    void noticeText_data();
    void noticeText();
};

void tst_RecoveryJournalIntegration::init()
{
    // Removes the recovery folder in the app's data home, so no entry from an earlier test is
    // found on open.
    QDir(AppFolders::current()->dataHome() + u"/Slatebox/Recovery"_qs).removeRecursively();
}

void tst_RecoveryJournalIntegration::typingReachesAPrivateJournal()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = openClone(repo);
    QVERIFY(session);
    // Two quick edits: the entry must hold the later text, not the first.
    session->updateContents(World, u"# World\n"_qs);
    session->updateContents(World, Typed);

    // Entries are written after a delay, so the test polls for up to a second.
    QTRY_VERIFY_WITH_TIMEOUT(entryOf(World).has_value(), 1000);
    const RecoveryEntry entry = *entryOf(World);
    QCOMPARE(entry.path, World);
    QCOMPARE(entry.text, Typed);
    {
        // headCommit runs git; the guard allows that on this thread for one comparison.
        const GitThreadCheck::AllowOnUiThread deliberately;
        QCOMPARE(entry.head, GitClient::headCommit(repo.clone()));
    }
    // The entry records HEAD and the SHA-1 of the file as it was on disk; the reopen test shows a
    // change in either sets the entry aside.
    QCOMPARE(entry.diskSha1, RecoveryEntry::sha1Of(repo.cloneBytes(World)));
    // Written within five seconds of now, either way.
    QVERIFY(qAbs(entry.written.msecsTo(QDateTime::currentDateTimeUtc())) < 5000);
    // Only the user may list or read what they typed.
    const QString harbour = journalFolder();
    const QString acme = QFileInfo(harbour).path();
    // The journal folder, the folder above it and the one above that must all be user-only.
    for (const QString &folder : {harbour, acme, QFileInfo(acme).path()})
        QCOMPARE(QFile::permissions(folder), UserOnlyFolder);
    QCOMPARE(QFile::permissions(entryFile(World)), UserOnlyFile);
    // Nothing of it in the clone.
    QCOMPARE(repo.cloneBytes(World), QByteArray("# World\n\nA harbour town.\n"));
}

void tst_RecoveryJournalIntegration::savesAutosavesAndCloseTakeEntriesAway()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = openClone(repo);
    QVERIFY(session);
    RecoveryJournal &journal = session->recoveryJournal();

    session->updateContents(World, Typed);
    QTRY_VERIFY_WITH_TIMEOUT(entryOf(World).has_value(), 1000);
    // The autosave writes the clone with this text, so its entry is removed.
    session->autosaveToDisk();
    // Journal writes are asynchronous; this waits for them before the disk is checked.
    journal.waitForWrites();
    QVERIFY(!QFileInfo::exists(entryFile(World)));
    // The autosave left the file dirty; nothing is written again until it changes.
    QTest::qWait(2 * RecoveryJournal::writeDelay.count());
    journal.waitForWrites();
    QVERIFY(!QFileInfo::exists(entryFile(World)));

    session->updateContents(World, Typed + u"More.\n"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(entryOf(World).has_value(), 1000);
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    journal.waitForWrites();
    QVERIFY(!QFileInfo::exists(entryFile(World)));

    // A save whose push fails has still written the clone: the older entry would only be kept
    // aside on the next open.
    session->updateContents(World, Typed + u"Offline.\n"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(entryOf(World).has_value(), 1000);
    // With the remote gone the push fails, yet the clone holds the text, so the entry is still
    // removed.
    QVERIFY(repo.takeRemoteAway());
    QVERIFY(SessionOutcome::wait(session->saveNow()) != u"ok"_qs);
    QVERIFY(repo.bringRemoteBack());
    QVERIFY(session->files().dirtyPaths().contains(World));
    journal.waitForWrites();
    QVERIFY(!QFileInfo::exists(entryFile(World)));

    // A clean close writes the clone and leaves no journal behind.
    session->updateContents(World, Typed + u"Even more.\n"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(entryOf(World).has_value(), 1000);
    // Destroying the session is the clean close.
    session.reset();
    QVERIFY(!QFileInfo::exists(journalFolder()));
    QCOMPARE(repo.cloneBytes(World), (Typed + u"Even more.\n"_qs).toUtf8());
}

void tst_RecoveryJournalIntegration::reopenSortsTheEntries_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<bool>("kept");

    // meanwhile names what changes between the kill and the reopen; applied means the entry
    // returns as an unsaved edit, kept means it is set aside as a file.
    QTest::newRow("nothing changed") << u"nothing"_qs << true << false;
    QTest::newRow("file changed on disk") << u"file"_qs << false << true;
    QTest::newRow("HEAD moved") << u"head"_qs << false << true;
    // The clone already has the typed text, so the entry is neither applied nor kept.
    QTest::newRow("clone already holds it") << u"same"_qs << false << false;
    // Bytes that do not decode are kept rather than applied or dropped.
    QTest::newRow("entry unreadable") << u"garbage"_qs << false << true;
}

void tst_RecoveryJournalIntegration::reopenSortsTheEntries()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, applied);
    QFETCH(bool, kept);
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = openClone(repo);
    QVERIFY(session);
    // The draft is never created here; the last check shows the reopen adds no such file.
    const QString draft = u"bible/draft.md"_qs;
    session->updateContents(World, Typed);
    QTRY_VERIFY_WITH_TIMEOUT(entryOf(World).has_value(), 1000);
    QVERIFY(endAsAKill(session, repo));

    const QString worldOnDisk = repo.clone() + u'/' + World;
    if (meanwhile == u"file") {
        QVERIFY(writeFile(worldOnDisk, "# World\n\nChanged elsewhere.\n"));
    } else if (meanwhile == u"head") {
        const QString other = repo.scratch(u"other"_qs);
        QVERIFY(SessionRepo::git({u"clone"_qs, u"-q"_qs, repo.remote(), other}).first);
        QVERIFY(writeFile(other + u"/bible/tone.md"_qs, "# Tone\n\nQuiet.\n"));
        QVERIFY(SessionRepo::git({u"commit"_qs, u"-qam"_qs, u"tone"_qs}, other).first);
        QVERIFY(SessionRepo::git({u"push"_qs, u"-q"_qs, u"origin"_qs, u"main"_qs}, other).first);
    } else if (meanwhile == u"same") {
        QVERIFY(writeFile(worldOnDisk, Typed.toUtf8()));
    } else if (meanwhile == u"garbage") {
        QVERIFY(writeFile(entryFile(World), "not an entry"));
    }
    const QByteArray diskBefore = repo.cloneBytes(World);

    session = openClone(repo);
    QVERIFY(session);
    RecoveryJournal &journal = session->recoveryJournal();
    // An applied entry replaces the disk text in the index and marks the file dirty; otherwise the
    // index holds what is on disk.
    QCOMPARE(session->files().index().value(World).contents,
             applied ? Typed : QString::fromUtf8(diskBefore));
    if (applied)
        QVERIFY(session->files().dirtyPaths().contains(World));
    QCOMPARE(journal.recoveredCount(), applied ? 1 : 0);
    QCOMPARE(journal.keptFiles().size(), kept ? 1 : 0);
    QCOMPARE(journal.hasNotice(), applied || kept);
    if (kept) {
        QFile keptFile(journal.keptFiles().constFirst());
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        // The copy of an unreadable entry is not checked for content.
        if (meanwhile != u"garbage")
            QVERIFY(keptFile.readAll().endsWith(Typed.toUtf8()));
        QVERIFY(journal.noticeText().contains(u"not applied"_qs));
    }
    // Opening writes nothing into the clone.
    QCOMPARE(repo.cloneBytes(World), diskBefore);
    QVERIFY(!session->files().index().contains(draft));
}

void tst_RecoveryJournalIntegration::discardPutsBackTheClonesText()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = openClone(repo);
    QVERIFY(session);
    const QString draft = u"bible/draft.md"_qs;
    session->updateContents(World, Typed);
    // A file that never reached disk: recovery must bring it back into the index, and discard must
    // remove it again.
    const ProjectFile file(draft, std::nullopt, QString());
    session->files().insertFile(file);
    session->insertIntoSidebar(file);
    session->updateContents(draft, u"# Draft\n"_qs);
    // Both entries must exist before the kill.
    QTRY_VERIFY_WITH_TIMEOUT(entryOf(World) && entryOf(draft), 1000);
    QVERIFY(endAsAKill(session, repo));

    session = openClone(repo);
    QVERIFY(session);
    RecoveryJournal &journal = session->recoveryJournal();
    QCOMPARE(journal.recoveredCount(), 2);
    QCOMPARE(session->files().index().value(draft).contents, u"# Draft\n"_qs);
    QSignalSpy told(&journal, &RecoveryJournal::recoveredChanged);

    // Discard puts back the clone's text, drops the file that exists only in the journal, clears
    // dirty marks and the notice, emits recoveredChanged once and deletes both entries.
    journal.discardRecovered();
    QCOMPARE(told.count(), 1);
    QCOMPARE(session->files().index().value(World).contents, u"# World\n\nA harbour town.\n"_qs);
    QVERIFY(!session->files().index().contains(draft));
    QVERIFY(session->files().dirtyPaths().isEmpty());
    QVERIFY(!journal.hasNotice());
    journal.waitForWrites();
    QVERIFY(!QFileInfo::exists(entryFile(World)));
    QVERIFY(!QFileInfo::exists(entryFile(draft)));
}

void tst_RecoveryJournalIntegration::noticeText_data()
{
    QTest::addColumn<int>("recovered");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("text");

    const QDateTime at(QDate(2026, 12, 14), QTime(3, 40));
    // The same time formatted in the default locale's short format, as the notice must show it.
    const QString time = QLocale().toString(at, QLocale::ShortFormat);
    // The rows check singular and plural wording for the recovered and kept counts, and both
    // joined in one text.
    QTest::newRow("one file") << 1 << 0
                              << u"Recovered unsaved changes to 1 file from "_qs + time + u'.';
    QTest::newRow("three files") << 3 << 0
                                 << u"Recovered unsaved changes to 3 files from "_qs + time + u'.';
    QTest::newRow("one kept") << 0 << 1
                              << u"1 earlier unsaved version was not applied: its file changed "
                                 u"since."_qs;
    QTest::newRow("both") << 2 << 2
                          << u"Recovered unsaved changes to 2 files from "_qs + time +
                                 u". 2 earlier unsaved versions were not applied: their files "
                                 u"changed since."_qs;
    // Nothing recovered or kept gives an empty text.
    QTest::newRow("nothing") << 0 << 0 << QString();
}

void tst_RecoveryJournalIntegration::noticeText()
{
    QFETCH(int, recovered);
    QFETCH(int, kept);
    QFETCH(QString, text);
    const QDateTime at(QDate(2026, 12, 14), QTime(3, 40));
    // noticeText is static and takes the counts and the time directly, so no session is needed.
    QCOMPARE(RecoveryJournal::noticeText(recovered, at, kept), text);
}

QTEST_GUILESS_MAIN(tst_RecoveryJournalIntegration)
#include "tst_RecoveryJournalIntegration.moc"
