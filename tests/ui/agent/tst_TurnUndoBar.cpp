/*
 * Runs one agent turn through a real agent pane on a project session built from a temporary file
 * tree. The turn's stream changes the file as the user would, then edits it as the agent. The test
 * then checks the turn undo bar, the merged note, undo and redo. The stream source is set on the
 * session's agent turn before the composer is sent. The test waits for turnEnded before it looks
 * at the bar. init builds a fresh tree and session for every test, and cleanup drops them again.
 */
#include <functional>
#include <memory>

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotimer.h>

#include "core/agent/AgentConversation.h"
#include "core/project/ProjectLoader.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/ProjectSession.h"
#include "support/ScratchHome.h"
#include "support/TempTree.h"
#include "ui/agent/AgentPaneView.h"
#include "ui/agent/TurnUndoBar.h"
#include "ui/support/Screenshots.h"
#include "ui/widgets/PlainLabel.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const ScratchHome scratchHome;
const QString path = u"bible/five.md"_s;
// The starting text. The agent's edit changes only line two ("two" to "TWO") and the typed text
// changes only line five, so the two merge into "one\nTWO\nthree\nfour\nfive, by me\n".
const QString five = u"one\ntwo\nthree\nfour\nfive\n"_s;

// One agent edit of the file, after the user typed into it.
QCoro::AsyncGenerator<AgentChatEvent> editAfterTyping(ProjectSession *session, QString typed)
{
    // Suspending first means the typed change reaches the session only when the generator is
    // resumed, not inside the call that asked for the stream.
    co_await QCoro::sleepFor(1ms);
    // The user's edit lands while the turn is running, so the agent's later edit has to be merged
    // with it.
    session->updateContents(path, typed);
    co_yield AgentChatEvent::delta(u"I capitalised the second line."_s);
    // The agent's text is based on the untouched file, so it still has "five" on its last line.
    co_yield AgentChatEvent::edit(path, u"one\nTWO\nthree\nfour\nfive\n"_s);
}

} // namespace

class tst_TurnUndoBar : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Clears chats stored by earlier runs so the pane starts with no old conversation.
        QDir(ChatStore::chatsRoot()).removeRecursively();
        m_clone = std::make_unique<TempTree>();
        QVERIFY(m_clone->write(u"slatebox.yaml"_s, "type: film\ntitle: Harbour\n"));
        QVERIFY(m_clone->write(path, five.toUtf8()));
        const LoadedProject loaded = ProjectLoader::read(m_clone->root(), u"alice"_s, u"harbour"_s);
        m_session = std::make_unique<ProjectSession>(loaded.title, loaded.slug, loaded.org,
                                                     loaded.type, loaded.sections, QStringList());
        // Points the session at the temporary tree, so file reads and writes in the test go there.
        m_session->setLocalURL(m_clone->root());
    }

    void cleanup()
    {
        // The session goes before the tree whose root it was given.
        m_session.reset();
        m_clone.reset();
    }

    // The user's words stay and the agent's go; the bar says the turn is undone and offers it
    // back.
    void undoThenRedoTheLastTurn()
    {
        AgentPaneView pane(*m_session);
        pane.resize(420, 520);
        pane.show();
        auto *bar = pane.findChild<TurnUndoBar *>(u"agent-turn-undo"_s);
        QVERIFY(bar);
        QVERIFY(bar->isHidden());

        const QString typed = u"one\ntwo\nthree\nfour\nfive, by me\n"_s;
        // The lambda ignores the chat body and handle and captures typed by value, so the
        // generator never reads a local that has gone out of scope.
        m_session->agentTurn().setStreamSource([this, typed](AgentChatBody, AgentChatHandle) {
            return editAfterTyping(m_session.get(), typed);
        });
        QSignalSpy ended(&m_session->agentTurn(), &AgentTurn::turnEnded);
        m_session->agentPane().activeConversation()->setComposer(u"Capitalise line two"_s);
        m_session->sendComposer();
        // The spy is checked before waiting, so a turnEnded already emitted does not leave the
        // test waiting 5 s for a second one.
        QVERIFY(!ended.isEmpty() || ended.wait(5000));
        // QTRY lets the event loop run until the bar shows, because it need not be visible the
        // moment the turn ends.
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->button()->text(), u"Undo Turn"_s);
        QCOMPARE(bar->stateLabel()->text(), u"The last turn changed 1 file"_s);
        QVERIFY(m_session->agentPane().activeConversation()->messages().last().text.contains(
            u"\u00B7 Merged with your edits to bible/five.md"_s));
        QTest::qWait(200); // the transcript draws the turn's end on its next frame
        Screenshots::save(&pane, u"agent-pane-merged-note"_s);

        bar->button()->click();
        // Undoing removes only the agent's change: the file holds exactly what was typed, "five,
        // by me" and a lowercase "two".
        QCOMPARE(m_session->files().index().value(path).contents, typed);
        QCOMPARE(bar->stateLabel()->text(), u"Undone"_s);
        QCOMPARE(bar->button()->text(), u"Redo Turn"_s);
        // Accepts the accessible name when one is set, and falls back to the visible text when it
        // is empty.
        QCOMPARE(bar->button()->accessibleName().isEmpty() ? bar->button()->text()
                                                           : bar->button()->accessibleName(),
                 u"Redo Turn"_s);
        Screenshots::save(&pane, u"agent-pane-undone-turn"_s);

        bar->button()->click();
        // Redo puts the merged result back: the agent's "TWO" together with the user's last line.
        QCOMPARE(m_session->files().index().value(path).contents,
                 u"one\nTWO\nthree\nfour\nfive, by me\n"_s);
        QCOMPARE(bar->button()->text(), u"Undo Turn"_s);
    }

private:
    std::unique_ptr<TempTree> m_clone;
    std::unique_ptr<ProjectSession> m_session;
};

QTEST_MAIN(tst_TurnUndoBar)
#include "tst_TurnUndoBar.moc"
