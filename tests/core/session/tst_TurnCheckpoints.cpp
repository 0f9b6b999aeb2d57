// Agent turns undone and redone from their checkpoints, and agent edits that meet what the user
// typed meanwhile, through a session whose stream is scripted.

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotimer.h>

#include "core/agent/AgentConversation.h"
#include "core/project/ProjectLoader.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/MergeConflicts.h"
#include "core/session/ProjectSession.h"
#include "core/session/TurnCheckpoints.h"
#include "support/ScratchHome.h"
#include "support/TempTree.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Event = AgentChatEvent;

namespace {

// Built at namespace scope, so it exists before the first init() and lasts beyond every session
// the tests open.
const ScratchHome scratchHome;

// Written as slatebox.yaml into each fresh clone; ProjectLoader::read in openSession reads the
// project the session is built from out of the clone that holds it.
const QString manifest = u"type: film\ntitle: \"Harbour\"\ndeliverables:\n"
                         u"  - slug: feature\n    kind: feature\n    title: Feature\n"_s;
// Five one-word lines, so an edit to line two and another to line five touch different lines and
// merge, while two edits to line two conflict; the merge rows rely on that spacing.
const QString five = u"one\ntwo\nthree\nfour\nfive\n"_s;
// Fourteen bytes by the explicit length, written as the character sheet image;
// checkpointsSurviveARestart has the agent replace them and expects these exact bytes back after
// the undo.
const QByteArray png("\x89PNG\r\n\x1a\n-first", 14);

// One scripted event, and what the user does just before it arrives.
struct Step {
    Event event;
    // Runs just before its event is yielded, so a user edit lands after the turn has started and
    // before the agent's edit arrives; an empty function does nothing.
    std::function<void()> before;
};

// Replays the steps as a stream. Before each hook and event it waits 1 ms, so the session takes
// every event on a later pass of the event loop. The list is taken by value, so the generator
// keeps its own copy even if m_steps is reassigned.
QCoro::AsyncGenerator<Event> scripted(QList<Step> steps)
{
    for (const Step &step : steps) {
        co_await QCoro::sleepFor(1ms);
        if (step.before)
            step.before();
        // Yields a copy, because step is a const reference into the list the generator holds.
        co_yield Event(step.event);
    }
}

Step edit(const QString &path, const QString &contents, std::function<void()> before = {})
{
    return Step{Event::edit(path, contents), std::move(before)};
}

// Gives an empty array both for an empty file and for one that can't be opened, so a deleted file
// reads as empty text through onDisk.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// init() gives every test a fresh clone and session. runTurn drives one agent turn through the
// scripted stream and returns the reply's id, which is the id the tests then hand to the
// checkpoints for undo and redo.
class tst_TurnCheckpoints : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void undoRestoresExactlyWhatTheTurnTouched();
    void userEditAfterTheTurn_data();
    void userEditAfterTheTurn();
    void undoAnOlderTurnUnderANewerOne();
    void agentEditMeetsUserTyping_data();
    void agentEditMeetsUserTyping();
    void checkpointsSurviveARestart();
    void capsDropTheOldestFirst();

private:
    void openSession();
    QUuid runTurn(const QList<Step> &steps);
    QString text(const QString &path) const
    {
        return m_session->files().index().value(path).contents;
    }
    QString onDisk(const QString &path) const
    {
        return QString::fromUtf8(readAll(m_clone->absolute(path)));
    }
    // A reference into the current session, so it must be fetched again after openSession replaces
    // m_session.
    TurnCheckpoints &checkpoints() { return m_session->turnCheckpoints(); }
    const AgentMessage &reply() const
    {
        // After a turn ends this is the agent's reply, whose id names the turn.
        return m_session->agentPane().activeConversation()->messages().last();
    }

    std::unique_ptr<TempTree> m_clone;
    std::unique_ptr<ProjectSession> m_session;
    // Read by the stream source whenever a turn starts; runTurn sets it before sending, and
    // scripted copies it.
    QList<Step> m_steps;
};

void tst_TurnCheckpoints::init()
{
    // Clears the saved chats so restoreChat in openSession doesn't pick up a conversation a
    // previous test left.
    QDir(ChatStore::chatsRoot()).removeRecursively();
    m_clone = std::make_unique<TempTree>();
    QVERIFY(m_clone->write(u"slatebox.yaml"_s, manifest.toUtf8()));
    // Each file holds its own name and a line break, so undo checks compare against name + "\n".
    for (const QString &name : {u"a"_s, u"b"_s, u"c"_s, u"gone"_s})
        QVERIFY(m_clone->write(u"bible/"_s + name + u".md"_s, (name + u"\n"_s).toUtf8()));
    QVERIFY(m_clone->write(u"bible/five.md"_s, five.toUtf8()));
    QVERIFY(m_clone->write(u"characters/mara/bio.md"_s, "Mara\n"));
    QVERIFY(m_clone->write(u"characters/mara/sheet.png"_s, png));
    openSession();
}

void tst_TurnCheckpoints::openSession()
{
    const LoadedProject loaded = ProjectLoader::read(m_clone->root(), u"alice"_s, u"harbour"_s);
    m_session = std::make_unique<ProjectSession>(loaded.title, loaded.slug, loaded.org, loaded.type,
                                                 loaded.sections, QStringList());
    m_session->setLocalURL(m_clone->root());
    m_session->restoreChat();
    // Replaces the real stream: every turn, whatever is sent, replays the current m_steps.
    m_session->agentTurn().setStreamSource(
        [this](AgentChatBody, AgentChatHandle) { return scripted(m_steps); });
}

void tst_TurnCheckpoints::cleanup()
{
    // The session goes first, while the clone directory it points at still exists.
    m_session.reset();
    m_clone.reset();
}

QUuid tst_TurnCheckpoints::runTurn(const QList<Step> &steps)
{
    m_steps = steps;
    // The spy is made before sending, so it catches turnEnded even if the signal fires during
    // sendComposer.
    QSignalSpy ended(&m_session->agentTurn(), &AgentTurn::turnEnded);
    m_session->agentPane().activeConversation()->setComposer(u"Go"_s);
    m_session->sendComposer();
    // Waits up to 5 seconds only when the turn hasn't already ended.
    if (ended.isEmpty())
        ended.wait(5000);
    return reply().id;
}

void tst_TurnCheckpoints::undoRestoresExactlyWhatTheTurnTouched()
{
    // bible/a.md is edited twice, yet undo must bring back "a\n" from before the turn, not the
    // turn's first edit "A\n".
    const QUuid turn = runTurn({edit(u"bible/a.md"_s, u"A\n"_s), edit(u"bible/b.md"_s, u"B\n"_s),
                                edit(u"bible/c.md"_s, u"C\n"_s), edit(u"bible/a.md"_s, u"AA\n"_s),
                                edit(u"notes/new.md"_s, u"new\n"_s),
                                Step{Event::deleted(u"bible/gone.md"_s), {}}});
    QCOMPARE(text(u"bible/a.md"_s), u"AA\n"_s);
    QVERIFY(!m_session->files().index().contains(u"bible/gone.md"_s));
    // A fifth file the user edits after the turn is none of the turn's business.
    m_session->updateContents(u"characters/mara/bio.md"_s, u"Mara, 34\n"_s);
    QVERIFY(checkpoints().canUndo(turn));

    const TurnUndoOutcome undone = checkpoints().undo(turn);
    QVERIFY(undone.done);
    // Paths appear in order of first touch, once each: a, b, c, then the new file, then the
    // deleted one; the second edit of a adds nothing.
    QCOMPARE(undone.restored, (QStringList{u"bible/a.md"_s, u"bible/b.md"_s, u"bible/c.md"_s,
                                           u"notes/new.md"_s, u"bible/gone.md"_s}));
    // No path the turn touched was changed by the user afterwards, so nothing needed merging.
    QVERIFY(undone.merged.isEmpty() && undone.conflicted.isEmpty());
    for (const QString &name : {u"a"_s, u"b"_s, u"c"_s, u"gone"_s}) {
        const QString path = u"bible/"_s + name + u".md"_s;
        QCOMPARE(text(path), name + u"\n"_s);
        QCOMPARE(onDisk(path), name + u"\n"_s);
    }
    QVERIFY(!m_session->files().index().contains(u"notes/new.md"_s));
    QVERIFY(!QFile::exists(m_clone->absolute(u"notes/new.md"_s)));
    QCOMPARE(text(u"characters/mara/bio.md"_s), u"Mara, 34\n"_s);
    // The user's edit to the fifth file is left as it was and still waits for a save.
    QVERIFY(m_session->files().dirtyPaths().contains(u"characters/mara/bio.md"_s));
    // Put back like an agent's edit: in the clone at once, and unsaved until the next save.
    QVERIFY(m_session->files().dirtyPaths().contains(u"bible/a.md"_s));
    QVERIFY(checkpoints().find(turn)->undone);
    // An undone turn can't be undone again until it is redone.
    QVERIFY(!checkpoints().canUndo(turn));

    // Redo brings back the turn's end state, including the new file and the deletion, and leaves
    // the user's later edit alone.
    const TurnUndoOutcome redone = checkpoints().redo(turn);
    QVERIFY(redone.done);
    QCOMPARE(text(u"bible/a.md"_s), u"AA\n"_s);
    QCOMPARE(onDisk(u"notes/new.md"_s), u"new\n"_s);
    QVERIFY(!m_session->files().index().contains(u"bible/gone.md"_s));
    QCOMPARE(text(u"characters/mara/bio.md"_s), u"Mara, 34\n"_s);
    QVERIFY(checkpoints().canUndo(turn));
}

void tst_TurnCheckpoints::userEditAfterTheTurn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("conflict");
    // The agent changed line two and the user line five; undo takes back only line two and keeps
    // FIVE.
    QTest::newRow("elsewhere: merged")
        << u"one\nTWO\nthree\nfour\nFIVE\n"_s << u"one\ntwo\nthree\nfour\nFIVE\n"_s << false;
    // The user rewrote the same line the agent changed, so undo can't take it back: the user's
    // text stays and a conflict is raised.
    QTest::newRow("same line: conflict")
        << u"one\nTwo!\nthree\nfour\nfive\n"_s << u"one\nTwo!\nthree\nfour\nfive\n"_s << true;
}

void tst_TurnCheckpoints::userEditAfterTheTurn()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, conflict);
    const QString path = u"bible/five.md"_s;
    const QUuid turn = runTurn({edit(path, u"one\nTWO\nthree\nfour\nfive\n"_s)});
    // The user edits after the turn has ended and before the undo.
    m_session->updateContents(path, typed);

    const TurnUndoOutcome outcome = checkpoints().undo(turn);
    QCOMPARE(text(path), expected);
    QCOMPARE(outcome.merged, conflict ? QStringList() : QStringList{path});
    QCOMPARE(outcome.conflicted, conflict ? QStringList{path} : QStringList());
    const MergeConflict *found = m_session->mergeConflicts().find(path);
    QCOMPARE(found != nullptr, conflict);
    if (!conflict) {
        QCOMPARE(onDisk(path), expected);
        return;
    }
    // Both versions are there to look at, and the file is open on them.
    QCOMPARE(found->oursLabel, u"Mine"_s);
    QCOMPARE(found->theirsLabel, u"Earlier Version"_s);
    QCOMPARE(found->result.resolved(LineMergeSide::Theirs), five);
    QCOMPARE(m_session->activeTab(), path);
    m_session->mergeConflicts().resolve(path, LineMergeSide::Theirs);
    QCOMPARE(text(path), five);
    QVERIFY(!m_session->mergeConflicts().contains(path));
}

void tst_TurnCheckpoints::undoAnOlderTurnUnderANewerOne()
{
    const QString path = u"bible/five.md"_s;
    // The older turn changes line two; the newer one changes line four of the same file and also
    // bible/a.md.
    const QUuid older = runTurn({edit(path, u"one\nTWO\nthree\nfour\nfive\n"_s)});
    runTurn({edit(path, u"one\nTWO\nthree\nFOUR\nfive\n"_s), edit(u"bible/a.md"_s, u"A\n"_s)});

    const TurnUndoOutcome outcome = checkpoints().undo(older);
    QCOMPARE(outcome.merged, QStringList{path});
    // Undoing the older turn takes back only its line two: the newer turn's FOUR stays, and so
    // does its edit to a.md.
    QCOMPARE(text(path), u"one\ntwo\nthree\nFOUR\nfive\n"_s);
    QCOMPARE(text(u"bible/a.md"_s), u"A\n"_s);
    checkpoints().redo(older);
    // Redo puts TWO back and still keeps FOUR.
    QCOMPARE(text(path), u"one\nTWO\nthree\nFOUR\nfive\n"_s);
}

void tst_TurnCheckpoints::agentEditMeetsUserTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("note");
    // The user typed on line five, the agent rewrote line two, so both edits end up in the file.
    QTest::newRow("elsewhere: merged")
        << u"one\ntwo\nthree\nfour\nfive, typed\n"_s << u"one\nTWO\nthree\nfour\nfive, typed\n"_s
        << u"\u00B7 Merged with your edits to bible/five.md"_s;
    // Both wrote line two: the user's text is kept and the reply's note says the agent's version
    // is shown beside it.
    QTest::newRow("same line: yours kept")
        << u"one\ntwo, typed\nthree\nfour\nfive\n"_s << u"one\ntwo, typed\nthree\nfour\nfive\n"_s
        << u"\u00B7 Kept your edits to bible/five.md: they conflict with the agent's, whose "
           u"version is shown beside them"_s;
}

void tst_TurnCheckpoints::agentEditMeetsUserTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, note);
    const QString path = u"bible/five.md"_s;
    const QString agents = u"one\nTWO\nthree\nfour\nfive\n"_s;
    // The user types after the agent was shown the file and before its edit arrives.
    const QUuid turn =
        runTurn({edit(path, agents, [&] { m_session->updateContents(path, typed); })});
    QCOMPARE(text(path), expected);
    QVERIFY2(reply().text.contains(note), qPrintable(reply().text));
    const bool conflict = m_session->mergeConflicts().contains(path);
    // A conflict is raised exactly when the agent's edit left the user's text unchanged, which is
    // when expected equals typed.
    QCOMPARE(conflict, typed == expected);
    if (conflict) {
        QCOMPARE(m_session->mergeConflicts().find(path)->theirsLabel, u"Agent's"_s);
        QCOMPARE(m_session->activeTab(), path);
        // Taking theirs here applies the agent's version.
        m_session->mergeConflicts().resolve(path, LineMergeSide::Theirs);
        QCOMPARE(text(path), agents);
        return;
    }
    QCOMPARE(onDisk(path), expected);
    // Undoing the turn takes the agent's words out and leaves the user's.
    checkpoints().undo(turn);
    QCOMPARE(text(path), typed);
}

void tst_TurnCheckpoints::checkpointsSurviveARestart()
{
    const QString image = u"characters/mara/sheet.png"_s;
    const QByteArray drawn("\x89PNG\r\n\x1a\n-second", 15);
    const QUuid turn =
        runTurn({edit(u"bible/a.md"_s, u"A\n"_s), edit(u"notes/new.md"_s, u"new\n"_s),
                 Step{Event::asset(image, QString::fromLatin1(drawn.toBase64())), {}}});
    QCOMPARE(readAll(m_clone->absolute(image)), drawn);
    // Dropping the session stands for a restart; the clone stays, and openSession builds a new
    // session over it.
    m_session.reset();

    openSession();
    QVERIFY(checkpoints().canUndo(turn));
    const TurnUndoOutcome outcome = checkpoints().undo(turn);
    // Three paths: the edited a.md, the created note and the replaced image.
    QCOMPARE(outcome.restored.size(), 3);
    QCOMPARE(text(u"bible/a.md"_s), u"a\n"_s);
    QVERIFY(!m_session->files().index().contains(u"notes/new.md"_s));
    QCOMPARE(readAll(m_clone->absolute(image)), png);
    m_session.reset();

    openSession();
    // A second restart after the undo still offers redo, so the undone state is kept across
    // restarts too.
    QVERIFY(checkpoints().canRedo(turn));
}

void tst_TurnCheckpoints::capsDropTheOldestFirst()
{
    // The second limit is a count of turns: with 2, the third turn pushes out the first.
    checkpoints().setCaps(TurnCheckpoints::DefaultSizeCap, 2);
    const QUuid first = runTurn({edit(u"bible/a.md"_s, u"A\n"_s)});
    const QUuid second = runTurn({edit(u"bible/a.md"_s, u"AA\n"_s)});
    const QUuid third = runTurn({edit(u"bible/b.md"_s, u"B\n"_s)});
    QVERIFY(!checkpoints().find(first));
    QVERIFY(!checkpoints().canUndo(first));
    QVERIFY(checkpoints().canUndo(second) && checkpoints().canUndo(third));

    // A turn larger than the whole cap is never kept: its undo is not offered.
    checkpoints().setCaps(16, 40);
    // 64 characters in a single turn exceed the 16 allowed by the size limit, so this turn is not
    // kept at all.
    const QUuid large = runTurn({edit(u"bible/c.md"_s, QString(64, u'x'))});
    QVERIFY(!checkpoints().canUndo(large));
    QVERIFY(checkpoints().keptSize() <= 16);
}

QTEST_GUILESS_MAIN(tst_TurnCheckpoints)
#include "tst_TurnCheckpoints.moc"
