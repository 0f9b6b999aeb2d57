// Saving a session into real clones of bare repositories: commits, messages, baselines, the
// dirty set around a running save, push failures, autosave, and paths that must never be
// written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include "SessionBaseline.h"
#include "SessionRepo.h"
#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMessage.h"
#include "core/base/InputLimits.h"
#include "core/base/ProjectError.h"
#include "core/session/SessionSaver.h"

namespace {

// Returns the text of the chat's last message only when that message comes from the assistant; no
// conversation, an empty one, or a last message from the user all give an empty string, so an
// empty result means nothing was reported.
QString lastAssistantText(const ProjectSession &session)
{
    const AgentConversation *conversation = session.agentPane().activeConversation();
    if (!conversation || conversation->messages().isEmpty())
        return {};
    const AgentMessage &last = conversation->messages().last();
    return last.isAssistant() ? last.text : QString();
}

// Whether `task` fails with a ProjectError; QCoro::waitFor cannot carry an exception out itself.
QCoro::Task<bool> failsWithProjectError(QCoro::Task<void> task)
{
    // Stays false for a clean finish and for any exception other than ProjectError, because the
    // catch-all below swallows it; only a ProjectError turns the result true.
    bool projectError = false;
    try {
        co_await std::move(task);
    } catch (const ProjectError &) {
        projectError = true;
    } catch (...) {
    }
    co_return projectError;
}

} // namespace

// Every test here except saveMessage and saveWithoutClone builds its own SessionRepo, so each
// starts from a fresh seeded remote and clone and no state carries over between tests.
class tst_SessionSaver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void saveMessage_data();
    void saveMessage();

    void committingSave_data();
    void committingSave();
    void nothingToCommitClearsTheSnapshot();
    void deletionIsCommittedByTheNextSave();
    void secondSaveWhileOneRuns();
    void editDuringSaveStaysDirty();
    void pushFailureKeepsTheCommitLocal();
    void nextSaveWithoutEditsPushesWhatWasLeftBehind();
    void writeFailureCommitsNothing();
    void saveWithoutClone();
    void autosaveWritesWithoutCommitting();
    void autosaveAfterTheCloneWasDeleted();
    void closingTheSessionAutosaves();
    void refusedPathsAreNeverWritten_data();
    void refusedPathsAreNeverWritten();
    void tooLargeFileIsNeverWrittenBack();
};

void tst_SessionSaver::initTestCase()
{
    // The Trash lives below the data folder, which a fresh test home lacks.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
}

// The message rule: one path gives "save: " plus its last path piece, so folders are dropped; any
// other count, zero included, gives "save: N files".
void tst_SessionSaver::saveMessage_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("message");
    QTest::newRow("one nested file") << QStringList{u"bible/world.md"_qs} << u"save: world.md"_qs;
    QTest::newRow("one root file") << QStringList{u"slatebox.yaml"_qs} << u"save: slatebox.yaml"_qs;
    QTest::newRow("three files") << QStringList{u"a.md"_qs, u"b/c.md"_qs, u"d.md"_qs}
                                 << u"save: 3 files"_qs;
    QTest::newRow("none") << QStringList{} << u"save: 0 files"_qs;
}

void tst_SessionSaver::saveMessage()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, message);
    // The paths go into a QSet, so a repeated path would count once toward the file count.
    QCOMPARE(SessionSaver::saveMessage(QSet<QString>(paths.cbegin(), paths.cend())), message);
}

void tst_SessionSaver::committingSave_data()
{
    QTest::addColumn<QStringList>("edited");
    // An empty optional lets the saver derive the message from the edited paths; a given one is
    // used word for word, as the last row shows.
    QTest::addColumn<std::optional<QString>>("given");
    QTest::addColumn<QString>("message");
    QTest::newRow("one file") << QStringList{u"bible/world.md"_qs} << std::optional<QString>()
                              << u"save: world.md"_qs;
    QTest::newRow("three files") << QStringList{u"bible/world.md"_qs, u"bible/tone.md"_qs,
                                                u"characters/mara-quinn/profile.md"_qs}
                                 << std::optional<QString>() << u"save: 3 files"_qs;
    QTest::newRow("caller's message")
        << QStringList{u"bible/world.md"_qs} << std::optional<QString>(u"ship: s1e01"_qs)
        << u"ship: s1e01"_qs;
}

void tst_SessionSaver::committingSave()
{
    QFETCH(QStringList, edited);
    QFETCH(std::optional<QString>, given);
    QFETCH(QString, message);
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    const QString before = *baselineNow(*session, edited.first());

    for (const QString &path : edited)
        session->updateContents(path, path + u" edited\n"_qs);
    // A save that makes a commit raises the baseline epoch by exactly one, however many files it
    // carried.
    const int epoch = session->files().baselineEpoch();
    QCOMPARE(SessionOutcome::wait(session->saveNow(given)), u"ok"_qs);

    // remoteLog lists commits newest first, so entry 0 is this save's message; a size of 2 means
    // the seed plus a single commit, even for three files.
    QCOMPARE(repo.remoteLog().value(0), message);
    QCOMPARE(repo.remoteLog().size(), 2);
    // remoteText hands back the text without its trailing newline, so the expected value leaves it
    // out.
    for (const QString &path : edited)
        QCOMPARE(repo.remoteText(path), (path + u" edited"_qs));
    QVERIFY(session->files().dirtyPaths().isEmpty());
    QVERIFY(!session->saver().isSaving());
    QCOMPARE(session->files().baselineEpoch(), epoch + 1);
    QVERIFY(before != edited.first() + u" edited\n"_qs);
    QCOMPARE(baselineNow(*session, edited.first()), edited.first() + u" edited\n"_qs);
}

void tst_SessionSaver::nothingToCommitClearsTheSnapshot()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    const QString path = u"bible/world.md"_qs;
    const QString original = session->files().index().value(path).contents;
    session->updateContents(path, u"changed\n"_qs);
    session->updateContents(path, original); // undone: dirty, but git sees nothing
    // Undoing an edit keeps the path dirty and keeps its baseline, even though the text on disk
    // matches HEAD again.
    QVERIFY(baselineNow(*session, path).has_value());
    const int epoch = session->files().baselineEpoch();
    // HEAD is noted first so the test can show below that the save made no commit.
    const QString head = SessionRepo::commitOf(repo.clone() + u"/.git"_qs, u"HEAD"_qs);

    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);

    QVERIFY(session->files().dirtyPaths().isEmpty());
    // With nothing to commit the epoch stays put, yet the dirty set is still emptied and the
    // baseline for the path is kept.
    QCOMPARE(session->files().baselineEpoch(), epoch);
    QVERIFY(session->files().baselines().contains(path));
    QCOMPARE(SessionRepo::commitOf(repo.clone() + u"/.git"_qs, u"HEAD"_qs), head);
    QCOMPARE(repo.remoteLog(), QStringList{u"seed"_qs});
}

void tst_SessionSaver::deletionIsCommittedByTheNextSave()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    session->updateContents(u"bible/tone.md"_qs, u"# Tone\n\nQuiet.\n"_qs);
    // The deletion removes the file from the clone at once but does not enter the dirty set; the
    // save still finds it and counts it, giving "2 files" below.
    session->deleteItem(u"bible/world.md"_qs);
    QVERIFY(!QFile::exists(repo.clone() + u"/bible/world.md"_qs));
    QCOMPARE(session->files().dirtyPaths(), QSet<QString>{u"bible/tone.md"_qs});

    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    QCOMPARE(repo.remoteLog().value(0), u"save: 2 files"_qs);
    // remoteText returns a null string when the path is absent from main.
    QVERIFY(repo.remoteText(u"bible/world.md"_qs).isNull());

    // Without anything dirty, a deletion alone is still committed.
    session->deleteItem(u"bible/tone.md"_qs);
    QVERIFY(session->files().dirtyPaths().isEmpty());
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    QCOMPARE(repo.remoteLog().value(0), u"save: tone.md"_qs);
    QVERIFY(repo.remoteText(u"bible/tone.md"_qs).isNull());
}

void tst_SessionSaver::secondSaveWhileOneRuns()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    session->updateContents(u"bible/world.md"_qs, u"first\n"_qs);
    const qsizetype messages = session->agentPane().activeConversation()->messages().size();

    QCoro::Task<void> running = session->saveNow();
    // The running save already reports isSaving before anyone awaits it, which is what makes the
    // next calls collide.
    QVERIFY(session->saver().isSaving());
    // SessionOutcome::wait gives "ok" on success and otherwise the error's message, so a refusal
    // can be compared as text.
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"A save is already in progress."_qs);
    // The refusal is the project's own rule, not a failure of git.
    QVERIFY(QCoro::waitFor(failsWithProjectError(session->saveNow())));
    session->save(); // does nothing while a save runs: no second save, no message
    QCOMPARE(SessionOutcome::wait(std::move(running)), u"ok"_qs);

    QVERIFY(!session->saver().isSaving());
    // Only the first save reached the remote: seed plus one commit.
    QCOMPARE(repo.remoteLog().size(), 2);
    QCOMPARE(session->agentPane().activeConversation()->messages().size(), messages);
}

void tst_SessionSaver::editDuringSaveStaysDirty()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    session->updateContents(u"bible/world.md"_qs, u"saved text\n"_qs);
    session->updateContents(u"bible/tone.md"_qs, u"tone saved\n"_qs);

    QCoro::Task<void> running = session->saveNow();
    // Typed after the save began: the save commits the text it started with, and only this path
    // stays dirty afterwards while tone.md is cleared.
    session->updateContents(u"bible/world.md"_qs, u"typed during the save\n"_qs);
    QCOMPARE(SessionOutcome::wait(std::move(running)), u"ok"_qs);

    QCOMPARE(repo.remoteText(u"bible/world.md"_qs), u"saved text"_qs);
    QCOMPARE(session->files().dirtyPaths(), QSet<QString>{u"bible/world.md"_qs});

    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    QCOMPARE(repo.remoteText(u"bible/world.md"_qs), u"typed during the save"_qs);
    QVERIFY(session->files().dirtyPaths().isEmpty());
}

void tst_SessionSaver::pushFailureKeepsTheCommitLocal()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    session->updateContents(u"bible/world.md"_qs, u"offline edit\n"_qs);
    const int epoch = session->files().baselineEpoch();
    // From here every push fails while commits still succeed locally.
    QVERIFY(repo.takeRemoteAway());

    // Through save(), the failure lands in the chat and nowhere else.
    session->save();
    // save() gives back no task, so the test polls until the saver goes idle.
    QTRY_VERIFY(!session->saver().isSaving());
    const QString shown = lastAssistantText(*session);
    QVERIFY2(shown.startsWith(u"Save failed: git push HEAD:refs/heads/main: "_qs),
             qPrintable(shown));
    QCOMPARE(session->files().dirtyPaths(), QSet<QString>{u"bible/world.md"_qs});
    // A failed push leaves the epoch, and so the baselines, where they were.
    QCOMPARE(session->files().baselineEpoch(), epoch);
    QCOMPARE(repo.localLog().value(0), u"save: world.md"_qs);

    // saveNow throws the same error.
    session->updateContents(u"bible/world.md"_qs, u"offline edit, again\n"_qs);
    const QString failure = SessionOutcome::wait(session->saveNow());
    QVERIFY2(failure.startsWith(u"git push HEAD:refs/heads/main: "_qs), qPrintable(failure));
    // Three local commits now: the seed and two saves that never left the clone.
    QCOMPARE(repo.localLog().size(), 3);

    QVERIFY(repo.bringRemoteBack());
    // Bringing the remote back pushes nothing by itself; the waiting commits go only with the next
    // save.
    QCOMPARE(repo.remoteLog(), QStringList{u"seed"_qs});
    session->updateContents(u"bible/tone.md"_qs, u"back online\n"_qs);
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    // One push carries the new commit together with both commits that were left behind, in order.
    QCOMPARE(repo.remoteLog(), (QStringList{u"save: tone.md"_qs, u"save: world.md"_qs,
                                            u"save: world.md"_qs, u"seed"_qs}));
    QCOMPARE(repo.remoteText(u"bible/world.md"_qs), u"offline edit, again"_qs);
    QVERIFY(session->files().dirtyPaths().isEmpty());
}

// A save that committed but could not push leaves the edits dirty; saving again once the remote
// is back finds nothing new to commit and must still deliver the waiting commit, and the gutter
// then compares with that commit, not with the HEAD the failed save started from.
void tst_SessionSaver::nextSaveWithoutEditsPushesWhatWasLeftBehind()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    const QString world = u"bible/world.md"_qs;
    // Before any edit the gutter compares against the seed's text.
    QCOMPARE(baselineNow(*session, world).value_or(QString()), u"# World\n\nA harbour town.\n"_qs);
    session->updateContents(world, u"offline edit\n"_qs);
    QVERIFY(repo.takeRemoteAway());
    QVERIFY(!SessionOutcome::wait(session->saveNow()).startsWith(u"ok"_qs));
    // Epoch after the failed push, to show that the later successful push refreshes the baselines.
    const int epoch = session->files().baselineEpoch();

    QVERIFY(repo.bringRemoteBack());
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    // Still one save commit: the second save had nothing new to commit, since the text matched the
    // waiting commit, yet it pushed that commit.
    QCOMPARE(repo.remoteLog(), (QStringList{u"save: world.md"_qs, u"seed"_qs}));
    QVERIFY(session->files().dirtyPaths().isEmpty());
    // The baseline now follows the pushed commit rather than the HEAD that the failed save started
    // from.
    QCOMPARE(baselineNow(*session, world).value_or(QString()), u"offline edit\n"_qs);
    QVERIFY(session->files().baselineEpoch() != epoch);

    // Up to date: a further save neither commits nor fails.
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    QCOMPARE(repo.remoteLog().size(), 2);
}

void tst_SessionSaver::writeFailureCommitsNothing()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    // A file stands where the new file's folder would go.
    const QString blocked = u"bible/world.md/inner.md"_qs;
    // insertFile and markDirty give the path a node; updateContents alone would not, and a path
    // without a node is never written.
    session->files().insertFile(ProjectFile(blocked, {}, u"cannot be written\n"_qs));
    session->files().markDirty(blocked);
    session->updateContents(u"bible/tone.md"_qs, u"tone\n"_qs);
    // Kept to show that a failed write leaves the dirty set exactly as it was.
    const QSet<QString> dirty = session->files().dirtyPaths();

    session->save();
    QTRY_VERIFY(!session->saver().isSaving());
    QCOMPARE(lastAssistantText(*session),
             u"Save failed: Could not create the folder for "_qs + blocked);
    QCOMPARE(session->files().dirtyPaths(), dirty);
    // Not even tone.md, which could have been written, is committed: a write failure stops the
    // save before any commit.
    QCOMPARE(repo.localLog(), QStringList{u"seed"_qs});
}

void tst_SessionSaver::saveWithoutClone()
{
    // A session with no clone at all, so the save has no repository to write to.
    ProjectSession session(u"T"_qs, u"s"_qs, u"o"_qs, ProjectType::Film,
                           {SidebarSection{u"sources"_qs,
                                           u"Project"_qs,
                                           {ProjectFile(u"notes.md"_qs, {}, u"old\n"_qs)}}},
                           {});
    session.updateContents(u"notes.md"_qs, u"new\n"_qs);
    // ghost.md has contents and a baseline but no node in any section.
    session.updateContents(u"ghost.md"_qs, u"never a node\n"_qs);
    session.files().setBaseline(u"ghost.md"_qs, u"stale"_qs);
    QCOMPARE(session.files().baseline(u"notes.md"_qs), u"old\n"_qs);

    // Without a clone the save still reports "ok", clears the dirty set and moves baselines to the
    // saved text.
    QCOMPARE(SessionOutcome::wait(session.saveNow()), u"ok"_qs);
    QCOMPARE(session.files().baselineEpoch(), 1);
    QVERIFY(session.files().dirtyPaths().isEmpty());
    QCOMPARE(session.files().baselines().value(u"notes.md"_qs), u"new\n"_qs);
    // The stale baseline of a path with no node is dropped rather than refreshed.
    QVERIFY(!session.files().baselines().contains(u"ghost.md"_qs));
    QVERIFY(!session.saver().isSaving());
}

void tst_SessionSaver::autosaveWritesWithoutCommitting()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    session->updateContents(u"bible/world.md"_qs, u"autosaved\n"_qs);
    session->updateContents(u"bible/new/idea.md"_qs, u"no node, not written\n"_qs);
    const int epoch = session->files().baselineEpoch();

    // autosaveToDisk writes only paths that have a node, makes no commit and leaves both the dirty
    // set and the epoch alone.
    session->autosaveToDisk();
    QCOMPARE(repo.cloneBytes(u"bible/world.md"_qs), QByteArray("autosaved\n"));
    QVERIFY(!QFile::exists(repo.clone() + u"/bible/new/idea.md"_qs));
    QCOMPARE(session->files().dirtyPaths().size(), 2);
    QCOMPARE(session->files().baselineEpoch(), epoch);
    QCOMPARE(repo.localLog(), QStringList{u"seed"_qs});

    // Writing the same text again at the next save commits it.
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    QCOMPARE(repo.remoteText(u"bible/world.md"_qs), u"autosaved"_qs);
}

void tst_SessionSaver::autosaveAfterTheCloneWasDeleted()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    session->updateContents(u"bible/world.md"_qs, u"orphan\n"_qs);
    // The clone folder disappears under the open session.
    QVERIFY(QDir(repo.clone()).removeRecursively());

    // Autosave must not recreate the missing clone, and the unsaved edit has to stay dirty.
    session->autosaveToDisk();
    QVERIFY(!QFileInfo::exists(repo.clone()));
    QCOMPARE(session->files().dirtyPaths(), QSet<QString>{u"bible/world.md"_qs});
}

void tst_SessionSaver::closingTheSessionAutosaves()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    session->updateContents(u"bible/world.md"_qs, u"typed, then the window closed\n"_qs);
    // Destroying the session is what triggers the autosave checked below.
    session.reset();
    QCOMPARE(repo.cloneBytes(u"bible/world.md"_qs), QByteArray("typed, then the window closed\n"));
}

void tst_SessionSaver::refusedPathsAreNeverWritten_data()
{
    // `path` names a node of the session; `target` is, relative to the scratch folder, where a
    // careless writer would have put it.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("target");
    QTest::newRow("absolute") << u"ABS/outside/abs.md"_qs << u"outside/abs.md"_qs;
    QTest::newRow("dot piece") << u"./dot.md"_qs << u"clone/dot.md"_qs;
    QTest::newRow("dot-dot piece") << u"bible/../../outside/up.md"_qs << u"outside/up.md"_qs;
    QTest::newRow("empty piece") << u"bible//empty.md"_qs << u"clone/bible/empty.md"_qs;
    QTest::newRow("trailing slash") << u"bible/trail.md/"_qs << u"clone/bible/trail.md"_qs;
    QTest::newRow("backslash") << u"bible\\back.md"_qs << u"clone/bible\\back.md"_qs;
    QTest::newRow("git config") << u".git/hooks/pre-commit"_qs << u"clone/.git/hooks/pre-commit"_qs;
    // The same .git folder spelled with another case, as a case-insensitive file system would
    // match it.
    QTest::newRow("git folder, other case") << u".Git/evil"_qs << u"clone/.Git/evil"_qs;
    QTest::newRow("linked folder leaving the clone")
        << u"escape/linked.md"_qs << u"outside/linked.md"_qs;
    QTest::newRow("linked file leaving the clone") << u"notes.md"_qs << u"outside/notes.md"_qs;
}

void tst_SessionSaver::refusedPathsAreNeverWritten()
{
    QFETCH(QString, path);
    QFETCH(QString, target);
    SessionRepo repo;
    QVERIFY(repo.isValid());
    // outside sits beside the clone in the scratch folder, so anything that lands there has
    // escaped the clone.
    QVERIFY(repo.tree().makeDir(u"outside"_qs));
    QVERIFY(repo.tree().symlink(repo.scratch(u"outside"_qs), u"clone/escape"_qs));
    QVERIFY(repo.tree().symlink(repo.scratch(u"outside/notes.md"_qs), u"clone/notes.md"_qs));
    // mid(4) removes the "ABS/" prefix from the row's path.
    if (path.startsWith(u"ABS/"_qs))
        path = repo.scratch(path.mid(4));
    auto session = repo.open();
    session->files().insertFile(ProjectFile(path, {}, u"must not land\n"_qs));
    session->files().markDirty(path);
    session->updateContents(u"bible/world.md"_qs, u"fine\n"_qs);

    // Both ways of writing, autosave and a full save, are checked against the same target.
    session->autosaveToDisk();
    QVERIFY(!QFileInfo::exists(repo.scratch(target)));
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    QVERIFY(!QFileInfo::exists(repo.scratch(target)));

    // The safe edit went through; the refused one stays dirty and in memory.
    QCOMPARE(repo.remoteText(u"bible/world.md"_qs), u"fine"_qs);
    // Only the refused path stays dirty; the safe edit saved with it is cleared.
    QCOMPARE(session->files().dirtyPaths(), QSet<QString>{path});
    QCOMPARE(session->files().index().value(path).contents, u"must not land\n"_qs);
}

// A file over the size limit is never held whole, so whatever marks it dirty, no save may write
// what memory holds of it over the real file.
void tst_SessionSaver::tooLargeFileIsNeverWrittenBack()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    const QString path = u"bible/atlas.md"_qs;
    // One byte over the limit, which is the smallest size the rule applies to.
    const qint64 size = InputLimits::projectTextFileBytes + 1;
    QVERIFY(repo.tree().write(u"clone/"_qs + path, "# Atlas\n"));
    // resize only lengthens the file, padding it, so its first bytes stay "# Atlas\n".
    QVERIFY(QFile(repo.clone() + u'/' + path).resize(size));
    auto session = repo.open();
    session->updateContents(path, u"typed over\n"_qs);
    session->files().markDirty(path);

    session->autosaveToDisk();
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    // An unchanged size and an unchanged header together show that neither the autosave nor the
    // save wrote the in-memory text over the file.
    QCOMPARE(QFileInfo(repo.clone() + u'/' + path).size(), size);
    QVERIFY(repo.cloneBytes(path).startsWith("# Atlas\n"));
}

QTEST_GUILESS_MAIN(tst_SessionSaver)
#include "tst_SessionSaver.moc"
