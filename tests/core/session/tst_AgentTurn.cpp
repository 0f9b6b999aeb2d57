/*
 * Tests AgentTurn, which sends the composer to the agent service and folds the streamed events
 * into the conversation, the project files and the pane state. init writes a small film project to
 * disk, loads it into a ProjectSession and swaps in a fake clock and a scripted stream source, so
 * each event, delay and ending comes from the Script a test sets before sending. runTurn sends
 * once and waits for turnEnded; other tests send by hand to stop mid-turn or close the session.
 * Checks cover reply text and notes, file edits, assets and deletes with their path checks,
 * editing, titles and the chats file.
 */
#include <chrono>
#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotimer.h>

#include "core/agent/AgentConversation.h"
#include "core/agent/SavedChats.h"
#include "core/base/APIError.h"
#include "core/base/ProjectError.h"
#include "core/platform/Trash.h"
#include "core/project/ProjectLoader.h"
#include "core/service/TransportError.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/ProjectSession.h"
#include "support/ScratchHome.h"
#include "support/TempTree.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Event = AgentChatEvent;

namespace {

// Every test here empties the chats folder and writes chats files: it must be a throwaway one.
const ScratchHome scratchHome;

// A film with one deliverable, slug feature, titled Feature; manifestEditRebuildsDeliverables
// sends a copy that only renames the title.
const QString manifest = u"type: film\ntitle: \"Harbour\"\ndeliverables:\n"
                         u"  - slug: feature\n    kind: feature\n    title: Feature\n"_qs;

// One scripted event: the fake clock moves by `advance` before it is delivered.
struct Step {
    Event event;
    std::chrono::milliseconds advance{0};
};

// How the scripted stream ends after its steps.
enum class Ending { Normally, WithAPIError, WhenStopped };

struct Script {
    // The defaults give an empty script that ends normally, which emptyStreamIsAnEmptyReply uses
    // as is.
    Script(QList<Step> steps = {}, Ending ending = Ending::Normally, QString error = {})
        : steps(std::move(steps))
        , ending(ending)
        , error(std::move(error))
    {
    }

    QList<Step> steps;
    Ending ending;
    QString error;
    // When set, the steps wait until it holds.
    std::function<bool()> startWhen;
    // When set, becomes true once the stream has run to its end (or was torn down).
    std::shared_ptr<bool> finished;
};

// Sets a flag when it goes out of scope, however the scope is left.
struct SetOnExit {
    std::shared_ptr<bool> flag;
    ~SetOnExit()
    {
        if (flag)
            *flag = true;
    }
};

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Thrown at each point where the scripted stream notices that its handle was stopped.
TransportError cancellation()
{
    return TransportError(QNetworkReply::OperationCanceledError, u"Operation canceled"_qs);
}

// Stands in for the service: delivers the steps in order, honouring the stop handle the way
// the real stream does (a cancellation TransportError).
QCoro::AsyncGenerator<Event> scripted(Script script, std::shared_ptr<Clock::time_point> clock,
                                      AgentChatHandle handle)
{
    // The script is a by-value parameter, so the coroutine frame keeps its own copy while m_script
    // is reassigned; the guard sets the finished flag when the frame goes away, whether the stream
    // ran out, threw or was dropped.
    const SetOnExit finished{script.finished};
    // Polls every millisecond until the start condition holds, leaving with a cancellation if
    // stopped meanwhile.
    while (script.startWhen && !script.startWhen()) {
        co_await QCoro::sleepFor(1ms);
        if (handle.isStopped())
            throw cancellation();
    }
    for (const Step &step : script.steps) {
        // The sleep before each event returns to the event loop, so a stop pressed between events
        // is seen before the next one; the clock moves before the event so the turn measures that
        // step's delay.
        co_await QCoro::sleepFor(1ms);
        if (handle.isStopped())
            throw cancellation();
        *clock += step.advance;
        co_yield Event(step.event);
    }
    if (script.ending == Ending::WithAPIError)
        throw APIError(script.error);
    // WhenStopped keeps the stream open, polling every 5 ms, until the turn stops it.
    if (script.ending == Ending::WhenStopped) {
        while (!handle.isStopped())
            co_await QCoro::sleepFor(5ms);
        throw cancellation();
    }
}

Step at(Event event, std::chrono::milliseconds advance = 0ms)
{
    return Step{std::move(event), advance};
}

// The home Trash of the scratch home.
QString trashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_qs;
}

// A Trash that fails every move with a ProjectError, to check that a refused delete leaves the
// file where it was.
class RefusingTrash final : public Trash {
public:
    void moveToTrash(const QString &) override
    {
        throw ProjectError(u"The Trash refused the item."_qs);
    }
};

} // namespace

class tst_AgentTurn : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void blankComposerSendsNothing_data();
    void blankComposerSendsNothing();
    void sendingWhileAnotherTabRunsDoesNothing();
    void everyEventInOrder();
    void thinkingNotes_data();
    void thinkingNotes();
    void toolNoteAfterText();
    void statusThenDeltaClearsActivity();
    void emptyStreamIsAnEmptyReply();
    void stopWhileReasoning();
    void stopBeforeTheStreamBegins();
    void serviceErrorAfterText();
    void editingTheFirstMessageReplacesEverything();
    void cancelEditingRestoresTheDraft();
    void manifestEditRebuildsDeliverables();
    void newFileOutsideDeliverablesJoinsSidebarAndIsDirty();
    void assetReplacesWithoutDirtying();
    void undecodableAssetIsIgnored();
    void deleteClosesItsTab();
    void deleteMovesTheFileToTheTrash();
    void editReplacesAFileTooLargeToLoad();
    void deleteTheTrashRefusesKeepsTheFile();
    void outsidePathsAreRefused_data();
    void outsidePathsAreRefused();
    void symlinkOutOfTheCloneIsRefused();
    void regenerateTitle();
    void saveFailureDuringATurnKeepsTheReplyInPlace();
    void reasoningGrowsInPlace();
    void closingMidTurnWritesTitleAndUsage();
    void closingTheSessionMidTurnStopsQuietly();

private:
    void runTurn(const Script &script, const QString &text = u"Please look"_qs);
    // Follows whichever conversation the pane has active, which changes when a test opens a new
    // one.
    AgentConversation &active() { return *m_session->agentPane().activeConversation(); }
    const AgentMessage &reply() { return active().messages().last(); }

    // The project folder on disk, written afresh by init for each test.
    std::unique_ptr<TempTree> m_clone;
    // A folder outside the clone, the target of the symlink test.
    std::unique_ptr<QTemporaryDir> m_outside;
    std::unique_ptr<ProjectSession> m_session;
    // The fake time shared with the stream source; a test moves it to stretch a thought.
    std::shared_ptr<Clock::time_point> m_clock;
    // The script the stream source replays on the next send.
    Script m_script;
};

void tst_AgentTurn::init()
{
    // Each test starts without saved chats, since several read the chats file back.
    QDir(ChatStore::chatsRoot()).removeRecursively();
    m_clone = std::make_unique<TempTree>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_clone->write(u"slatebox.yaml"_qs, manifest.toUtf8()));
    QVERIFY(m_clone->write(u"bible/world.md"_qs, "# World\n"));
    QVERIFY(m_clone->write(u"bible/old.md"_qs, "old\n"));
    QVERIFY(m_clone->write(u"characters/mara/bio.md"_qs, "Mara\n"));
    // Signature bytes only; assetReplacesWithoutDirtying overwrites this file and checks its new
    // bytes.
    QVERIFY(m_clone->write(u"characters/mara/sheet.png"_qs, "\x89PNG"));
    QVERIFY(m_clone->write(u"deliverables/feature/script.fountain"_qs, "INT. PIER\n"));
    // Read by the real loader, so the sections and the file index come from the files just
    // written.
    const LoadedProject loaded = ProjectLoader::read(m_clone->root(), u"alice"_qs, u"harbour"_qs);
    m_session = std::make_unique<ProjectSession>(loaded.title, loaded.slug, loaded.org, loaded.type,
                                                 loaded.sections, QStringList());
    m_session->setLocalURL(m_clone->root());
    // The fake clock starts at 1000 s and moves only by each step's advance or by a test, so
    // thought durations are exact.
    m_clock = std::make_shared<Clock::time_point>(Clock::time_point(1000s));
    m_session->agentTurn().setClock([clock = m_clock] { return *clock; });
    // The source reads m_script only when the turn asks for a stream, so a test sets m_script
    // before sending; of what the turn passes, only the stop handle is used.
    m_session->agentTurn().setStreamSource(
        [this, clock = m_clock](AgentChatBody, AgentChatHandle handle) {
            return scripted(m_script, clock, std::move(handle));
        });
}

void tst_AgentTurn::cleanup()
{
    // Restores the default Trash for the next test, and closes the session before the clone and
    // outside folders are deleted.
    Trash::setCurrent(nullptr);
    m_session.reset();
    m_clone.reset();
    m_outside.reset();
}

void tst_AgentTurn::runTurn(const Script &script, const QString &text)
{
    // Stored where the stream source will read it on this send.
    m_script = script;
    QSignalSpy ended(&m_session->agentTurn(), &AgentTurn::turnEnded);
    active().setComposer(text);
    const qsizetype before = active().messages().size();
    m_session->sendComposer();
    // A send adds the user message and the assistant reply that the stream then fills.
    QCOMPARE(active().messages().size(), before + 2);
    // A turn whose history and stream answer at once may already have ended.
    QVERIFY(!ended.isEmpty() || ended.wait(5000));
    QVERIFY(!m_session->agentPane().agentBusy());
}

void tst_AgentTurn::blankComposerSendsNothing_data()
{
    QTest::addColumn<QString>("composer");
    QTest::addColumn<bool>("attachment");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("spaces and newlines") << u"  \n\t \n"_qs << false;
    // Whitespace with an attachment still counts as blank.
    QTest::newRow("only an attachment") << u" \n"_qs << true;
}

void tst_AgentTurn::blankComposerSendsNothing()
{
    QFETCH(QString, composer);
    QFETCH(bool, attachment);
    active().setComposer(composer);
    if (attachment)
        active().setPendingAttachments(
            {ChatAttachment{QUuid::createUuid(), u"a.png"_qs, u"image/png"_qs, u"AA=="_qs}});
    m_session->sendComposer();
    // Nothing is sent and nothing is cleared: the composer text and any attachment stay as they
    // were.
    QVERIFY(!m_session->agentPane().agentBusy());
    QVERIFY(active().messages().isEmpty());
    QCOMPARE(active().composer(), composer);
    QCOMPARE(active().pendingAttachments().size(), attachment ? 1 : 0);
}

void tst_AgentTurn::sendingWhileAnotherTabRunsDoesNothing()
{
    // The first turn never ends by itself, so it is still running when the second tab tries to
    // send.
    m_script = Script{{}, Ending::WhenStopped, {}};
    QSignalSpy ended(&m_session->agentTurn(), &AgentTurn::turnEnded);
    active().setComposer(u"first"_qs);
    m_session->sendComposer();
    AgentConversation *first = &active();
    AgentConversation *second = m_session->newConversation();
    second->setComposer(u"second"_qs);
    // Sends from the now active second conversation, which is refused while the first holds the
    // turn.
    m_session->sendComposer();
    QVERIFY(second->messages().isEmpty());
    QCOMPARE(second->composer(), u"second"_qs);
    // The busy marker names the first conversation, not the active one.
    QCOMPARE(m_session->agentPane().busyConversationId(), first->id());
    m_session->stopAgent();
    // A turn still reading its history ends as the stop is pressed.
    QVERIFY(!ended.isEmpty() || ended.wait(5000));
    QCOMPARE(first->messages().last().text, u"(stopped)"_qs);
}

void tst_AgentTurn::everyEventInOrder()
{
    QList<std::optional<QString>> activities;
    // Records every change of the activity line, in order.
    connect(&m_session->agentPane(), &AgentPaneState::agentActivityChanged, this,
            [&] { activities.append(m_session->agentPane().agentActivity()); });
    AgentTurnUsage usage;
    usage.inputTokens = 900;
    usage.outputTokens = 12;
    usage.model = u"grok-4.6"_qs;
    m_session->open(u"bible/old.md"_qs);

    // One event of each kind; the status arrives 300 ms after the reasoning began, so the thought
    // reads as brief, and the dropped event leaves the stale-files warning at the end.
    runTurn(Script{{at(Event::reasoning(u"Look at "_qs)), at(Event::reasoning(u"the notes"_qs)),
                    at(Event::status(u"read_file"_qs), 300ms),
                    at(Event::tool(u"read_file"_qs, u"bible/old.md"_qs, u"{}"_qs, u"old"_qs)),
                    at(Event::delta(u"Updated "_qs)), at(Event::delta(u"the notes."_qs)),
                    at(Event::edit(u"notes/new.md"_qs, u"new\n"_qs)),
                    at(Event::asset(u"characters/mara/sketch.png"_qs, u"iVBORw0KGgo="_qs)),
                    at(Event::deleted(u"bible/old.md"_qs)), at(Event::usageReport(usage)),
                    at(Event::title(u"Notes pass"_qs)), at(Event::dropped(u"data: {"_qs))}});

    QCOMPARE(active().messages().size(), 2);
    QCOMPARE(active().messages().first().text, u"Please look"_qs);
    const AgentMessage &m = reply();
    QVERIFY(m.isAssistant());
    // The reply gathers notes in order: the thought note and a blank line, the read note, the
    // streamed text, then the warning; edits, assets, deletes, usage and the title add nothing to
    // the text.
    QCOMPARE(m.text, u"\u00B7 Thought briefly\n\n\u00B7 Read: bible/old.md\nUpdated the notes.\n"
                     u"\u26A0 A file update from the server could not be read \u2014 local files "
                     u"may be stale. Ask the agent to re-check its last edit.\n"_qs);
    // Reasoning pieces join into one thought; the tool call keeps its name, arguments and result.
    QCOMPARE(m.thoughts, QStringList{u"Look at the notes"_qs});
    QCOMPARE(m.toolCalls, (QList<AgentToolCall>{{u"read_file"_qs, u"{}"_qs, u"old"_qs}}));
    // Activity starts at Planning next moves, becomes Thinking on reasoning and Reading a file on
    // the status, returns to planning after the tool result, and is cleared by the first text
    // delta, staying clear to the end.
    QCOMPARE(activities, (QList<std::optional<QString>>{u"Planning next moves"_qs, u"Thinking"_qs,
                                                        u"Reading a file"_qs,
                                                        u"Planning next moves"_qs, std::nullopt}));
    QCOMPARE(active().lastUsage(), usage);
    QCOMPARE(active().generatedTitle(), u"Notes pass"_qs);
    QVERIFY(!active().isAwaitingGeneratedTitle());
    QCOMPARE(m_session->agentPane().agentReasoning(), std::nullopt);
    QVERIFY(!m_session->agentTurn().isRunning());

    // The edit is in the index, marked unsaved, and also written into the clone on disk.
    QCOMPARE(m_session->files().index().value(u"notes/new.md"_qs).contents, u"new\n"_qs);
    QVERIFY(m_session->files().dirtyPaths().contains(u"notes/new.md"_qs));
    QFile written(m_clone->absolute(u"notes/new.md"_qs));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("new\n"));
    // The asset is decoded from base64 and written as a binary file.
    QVERIFY(m_session->files().index().value(u"characters/mara/sketch.png"_qs).isBinary);
    QFile sketch(m_clone->absolute(u"characters/mara/sketch.png"_qs));
    QVERIFY(sketch.open(QIODevice::ReadOnly));
    QCOMPARE(sketch.readAll(), QByteArray::fromBase64("iVBORw0KGgo="));
    // The delete removes the file from the index and from disk and closes its open tab.
    QVERIFY(!m_session->files().index().contains(u"bible/old.md"_qs));
    QVERIFY(!QFile::exists(m_clone->absolute(u"bible/old.md"_qs)));
    QVERIFY(m_session->openTabs().isEmpty());

    // The turn ended with the chats on disk.
    const auto file = m_session->chatStore().chatFileURL();
    QVERIFY(file && QFile::exists(*file));
}

void tst_AgentTurn::thinkingNotes_data()
{
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<QString>("note");
    // Durations run from the reasoning event to the answer delta on the fake clock: 300 ms reads
    // as brief, 600 ms shows as 1s, 65 400 ms as 1m 5s.
    QTest::newRow("0.3 s") << 300 << u"\u00B7 Thought briefly"_qs;
    QTest::newRow("0.6 s") << 600 << u"\u00B7 Thought for 1s"_qs;
    QTest::newRow("65.4 s") << 65400 << u"\u00B7 Thought for 1m 5s"_qs;
}

void tst_AgentTurn::thinkingNotes()
{
    QFETCH(int, milliseconds);
    QFETCH(QString, note);
    runTurn(Script{{at(Event::reasoning(u"hmm"_qs)),
                    at(Event::delta(u"Answer"_qs), std::chrono::milliseconds(milliseconds))}});
    // One newline separates the note from the answer.
    QCOMPARE(reply().text, note + u"\nAnswer");
    QCOMPARE(reply().thoughts, QStringList{u"hmm"_qs});
}

void tst_AgentTurn::toolNoteAfterText()
{
    // A tool after text starts on a new line; read_file notes show the path, and an unrecognised
    // tool shows only its name.
    runTurn(Script{{at(Event::delta(u"Checking."_qs)),
                    at(Event::tool(u"read_file"_qs, u"bible/world.md"_qs, {}, {})),
                    at(Event::tool(u"summon_muse"_qs, {}, {}, {}))}});
    QCOMPARE(reply().text, u"Checking.\n\u00B7 Read: bible/world.md\n\n\u00B7 summon_muse\n"_qs);
    // Both calls are recorded, even with empty arguments and results.
    QCOMPARE(reply().toolCalls->size(), 2);
}

void tst_AgentTurn::statusThenDeltaClearsActivity()
{
    QList<std::optional<QString>> activities;
    connect(&m_session->agentPane(), &AgentPaneState::agentActivityChanged, this,
            [&] { activities.append(m_session->agentPane().agentActivity()); });
    runTurn(Script{{at(Event::status(u"delete_file"_qs)), at(Event::delta(u"ok"_qs))}});
    // The delta clears the activity that the status set.
    QCOMPARE(activities, (QList<std::optional<QString>>{u"Planning next moves"_qs,
                                                        u"Deleting a file"_qs, std::nullopt}));
}

void tst_AgentTurn::emptyStreamIsAnEmptyReply()
{
    runTurn(Script{});
    // A stream with no events still leaves a placeholder reply, and thoughts stay absent rather
    // than an empty list.
    QCOMPARE(reply().text, u"(empty reply)"_qs);
    QCOMPARE(reply().thoughts, std::nullopt);
}

void tst_AgentTurn::stopWhileReasoning()
{
    m_script = Script{{at(Event::reasoning(u"pondering"_qs))}, Ending::WhenStopped, {}};
    QSignalSpy ended(&m_session->agentTurn(), &AgentTurn::turnEnded);
    active().setComposer(u"Think hard"_qs);
    m_session->sendComposer();
    // Waits until the live reasoning shows, so the stop lands while the turn is thinking; the 2 s
    // the clock then moves appears in the note.
    QTRY_COMPARE(m_session->agentPane().agentReasoning(), u"pondering"_qs);
    *m_clock += 2s;
    m_session->stopAgent();
    QVERIFY(ended.wait(5000));
    QCOMPARE(reply().thoughts, QStringList{u"pondering"_qs});
    // The stopped reply keeps the thought and its note, then the stop marker; live reasoning and
    // activity are cleared.
    QCOMPARE(reply().text, u"\u00B7 Thought for 2s\n\n\n(stopped)"_qs);
    QCOMPARE(m_session->agentPane().agentReasoning(), std::nullopt);
    QCOMPARE(m_session->agentPane().agentActivity(), std::nullopt);
}

// The recent history is read off the UI thread before the transfer begins; a stop then ends
// the turn at once, and the read finishing later neither streams nor ends anything again.
void tst_AgentTurn::stopBeforeTheStreamBegins()
{
    // A slow clone: its head takes a while to read.
    m_session->agentTurn().setHistoryReaders(
        [](QString) -> QCoro::Task<QString> {
            // The first reader answers only after 200 ms; the second answers at once with nothing.
            co_await QCoro::sleepFor(200ms);
            co_return u"0123abcd"_qs;
        },
        [](int, QString) -> QCoro::Task<QString> { co_return QString(); });
    m_script = Script{{at(Event::delta(u"never"_qs))}};
    QSignalSpy ended(&m_session->agentTurn(), &AgentTurn::turnEnded);
    active().setComposer(u"go"_qs);
    m_session->sendComposer();
    // Still busy: the turn is waiting on the history read and no stream has started.
    QVERIFY(m_session->agentPane().agentBusy());
    m_session->stopAgent();
    // The stop ends the turn at once, without waiting for the read.
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_session->agentPane().agentBusy());
    QCOMPARE(reply().text, u"(stopped)"_qs);

    // The next turn starts while the stopped one's read may still be running.
    runTurn(Script{{at(Event::delta(u"second"_qs))}}, u"again"_qs);
    // Lets the stopped turn's delayed read finish; it must neither add a third turnEnded nor
    // stream its "never" into the conversation.
    QTest::qWait(300);
    QCOMPARE(ended.size(), 2);
    QCOMPARE(active().messages().size(), 4);
    QCOMPARE(active().messages()[1].text, u"(stopped)"_qs);
    QCOMPARE(reply().text, u"second"_qs);
}

void tst_AgentTurn::serviceErrorAfterText()
{
    // An error after text is added below it in parentheses; with no text the error is the whole
    // reply.
    runTurn(Script{
        {at(Event::delta(u"Half a reply"_qs))}, Ending::WithAPIError, u"model overloaded"_qs});
    QCOMPARE(reply().text, u"Half a reply\n\n(Agent error: model overloaded)"_qs);
    runTurn(Script{{}, Ending::WithAPIError, u"slow down"_qs});
    QCOMPARE(reply().text, u"Agent error: slow down"_qs);
}

void tst_AgentTurn::editingTheFirstMessageReplacesEverything()
{
    runTurn(Script{{at(Event::delta(u"one"_qs))}}, u"first"_qs);
    runTurn(Script{{at(Event::delta(u"two"_qs))}}, u"second"_qs);
    QCOMPARE(active().messages().size(), 4);
    const QUuid firstId = active().messages().first().id;

    active().setComposer(u"draft"_qs);
    // Editing loads the message back into the composer and keeps the current draft aside.
    m_session->beginEditing(firstId);
    QCOMPARE(active().editingMessageId(), firstId);
    QCOMPARE(active().composer(), u"first"_qs);
    QCOMPARE(active().draftBeforeEditing(), u"draft"_qs);

    m_script = Script{{}, Ending::WhenStopped, {}};
    QSignalSpy ended(&m_session->agentTurn(), &AgentTurn::turnEnded);
    active().setComposer(u"first, again"_qs);
    m_session->sendComposer();
    // Sending the edit drops the old message and everything after it, gives the resent message a
    // new id and waits for a fresh generated title.
    QCOMPARE(active().messages().size(), 2);
    QCOMPARE(active().messages().first().text, u"first, again"_qs);
    QVERIFY(active().messages().first().id != firstId);
    QVERIFY(active().isAwaitingGeneratedTitle());
    QCOMPARE(active().title(), u"New Agent"_qs);
    QCOMPARE(active().editingMessageId(), std::nullopt);
    QCOMPARE(active().draftBeforeEditing(), QString());
    m_session->stopAgent();
    // A turn still reading its history ends as the stop is pressed.
    QVERIFY(!ended.isEmpty() || ended.wait(5000));
    QVERIFY(!active().isAwaitingGeneratedTitle());
    // With no title from the stream, the title falls back to the first message's text once the
    // turn ends.
    QCOMPARE(active().title(), u"first, again"_qs);
}

void tst_AgentTurn::cancelEditingRestoresTheDraft()
{
    runTurn(Script{{at(Event::delta(u"one"_qs))}}, u"first"_qs);
    const ChatAttachment image{QUuid::createUuid(), u"a.png"_qs, u"image/png"_qs, u"AA=="_qs};
    active().setComposer(u"draft"_qs);
    active().setPendingAttachments({image});
    m_session->beginEditing(active().messages().last().id); // an assistant message: ignored
    QCOMPARE(active().editingMessageId(), std::nullopt);
    // Editing a user message clears the pending attachments; cancelling brings them back with the
    // draft.
    m_session->beginEditing(active().messages().first().id);
    QCOMPARE(active().pendingAttachments(), QList<ChatAttachment>());
    m_session->cancelEditing();
    QCOMPARE(active().editingMessageId(), std::nullopt);
    QCOMPARE(active().composer(), u"draft"_qs);
    QCOMPARE(active().pendingAttachments(), QList<ChatAttachment>{image});
    QCOMPARE(active().draftBeforeEditing(), QString());
}

void tst_AgentTurn::manifestEditRebuildsDeliverables()
{
    const QString renamed = u"type: film\ntitle: \"Harbour\"\ndeliverables:\n"
                            u"  - slug: feature\n    kind: feature\n    title: The Crossing\n"_qs;
    runTurn(Script{{at(Event::edit(u"slatebox.yaml"_qs, renamed))}});
    // The deliverables section is rebuilt from the edited manifest, and the manifest is marked
    // unsaved.
    const auto deliverables =
        std::find_if(m_session->sections().cbegin(), m_session->sections().cend(),
                     [](const SidebarSection &s) { return s.id == u"deliverables"; });
    QVERIFY(deliverables != m_session->sections().cend());
    QCOMPARE(deliverables->items.first().name, u"The Crossing"_qs);
    QVERIFY(m_session->files().dirtyPaths().contains(u"slatebox.yaml"_qs));
}

void tst_AgentTurn::newFileOutsideDeliverablesJoinsSidebarAndIsDirty()
{
    runTurn(Script{{at(Event::edit(u"bible/tone.md"_qs, u"quiet\n"_qs))}});
    const auto bible = std::find_if(m_session->sections().cbegin(), m_session->sections().cend(),
                                    [](const SidebarSection &s) { return s.id == u"bible"; });
    QStringList paths;
    for (const ProjectFile &item : bible->items)
        paths.append(item.path);
    // The new file joins the bible section in path order.
    QCOMPARE(paths, (QStringList{u"bible/old.md"_qs, u"bible/tone.md"_qs, u"bible/world.md"_qs}));
    QVERIFY(m_session->files().dirtyPaths().contains(u"bible/tone.md"_qs));
}

void tst_AgentTurn::assetReplacesWithoutDirtying()
{
    const QList<SidebarSection> before = m_session->sections();
    // An asset overwrites an existing file without touching the sidebar or the unsaved set; AAEC
    // decodes to the bytes 00 01 02.
    runTurn(Script{{at(Event::asset(u"characters/mara/sheet.png"_qs, u"AAEC"_qs))}});
    QCOMPARE(m_session->sections(), before);
    QVERIFY(!m_session->files().dirtyPaths().contains(u"characters/mara/sheet.png"_qs));
    QFile sheet(m_clone->absolute(u"characters/mara/sheet.png"_qs));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    QCOMPARE(sheet.readAll(), QByteArray("\x00\x01\x02", 3));
}

void tst_AgentTurn::undecodableAssetIsIgnored()
{
    const FileIndex before = m_session->files().index();
    // Text that is not base64 changes nothing, writes nothing and leaves no note.
    runTurn(Script{{at(Event::asset(u"characters/new.png"_qs, u"not base64!"_qs))}});
    QCOMPARE(m_session->files().index(), before);
    QVERIFY(!QFile::exists(m_clone->absolute(u"characters/new.png"_qs)));
    QCOMPARE(reply().text, u"(empty reply)"_qs);
}

void tst_AgentTurn::deleteClosesItsTab()
{
    m_session->open(u"bible/world.md"_qs);
    m_session->open(u"bible/old.md"_qs);
    // The unsaved edit to bible/old.md goes with its delete, and deleting a path that never
    // existed adds no note.
    m_session->updateContents(u"bible/old.md"_qs, u"edited\n"_qs);
    runTurn(Script{
        {at(Event::deleted(u"bible/old.md"_qs)), at(Event::deleted(u"bible/never-was.md"_qs))}});
    QCOMPARE(m_session->openTabs(), QStringList{u"bible/world.md"_qs});
    QVERIFY(!m_session->files().dirtyPaths().contains(u"bible/old.md"_qs));
    QVERIFY(!QFile::exists(m_clone->absolute(u"bible/old.md"_qs)));
    QVERIFY(!m_session->files().index().contains(u"bible/old.md"_qs));
    QCOMPARE(reply().text, u"(empty reply)"_qs);
}

void tst_AgentTurn::deleteMovesTheFileToTheTrash()
{
    // Starts from an empty home Trash, so the moved file is the only old.md there.
    QDir(trashFolder()).removeRecursively();
    runTurn(Script{{at(Event::deleted(u"bible/old.md"_qs))}});
    QVERIFY(!QFile::exists(m_clone->absolute(u"bible/old.md"_qs)));
    // The item lands under files/ with its .trashinfo record under info/.
    QCOMPARE(readAll(trashFolder() + u"/files/old.md"_qs), QByteArray("old\n"));
    QVERIFY(QFile::exists(trashFolder() + u"/info/old.md.trashinfo"_qs));
    QVERIFY(!m_session->files().index().contains(u"bible/old.md"_qs));
}

// The agent sends a whole text: it replaces a file that was too large to load, which from then
// on is an ordinary file, saved like any other.
void tst_AgentTurn::editReplacesAFileTooLargeToLoad()
{
    ProjectFile atlas(u"bible/atlas.md"_qs);
    // 20 MiB recorded as too large, so the file has no loaded contents before the agent's edit.
    atlas.tooLargeSize = 20 * 1024 * 1024;
    m_session->files().insertFile(atlas);
    runTurn(Script{{at(Event::edit(u"bible/atlas.md"_qs, u"# Atlas, short\n"_qs))}});
    const ProjectFile edited = m_session->files().index().value(u"bible/atlas.md"_qs);
    QCOMPARE(edited.contents, u"# Atlas, short\n"_qs);
    QVERIFY(!edited.isTooLarge());
    QVERIFY(m_session->files().dirtyPaths().contains(u"bible/atlas.md"_qs));
    QCOMPARE(readAll(m_clone->absolute(u"bible/atlas.md"_qs)), QByteArray("# Atlas, short\n"));
}

void tst_AgentTurn::deleteTheTrashRefusesKeepsTheFile()
{
    // Put back to the default Trash in cleanup.
    Trash::setCurrent(std::make_shared<RefusingTrash>());
    m_session->open(u"bible/old.md"_qs);
    runTurn(Script{{at(Event::deleted(u"bible/old.md"_qs))}});
    QCOMPARE(readAll(m_clone->absolute(u"bible/old.md"_qs)), QByteArray("old\n"));
    QVERIFY(m_session->files().index().contains(u"bible/old.md"_qs));
    QCOMPARE(m_session->openTabs(), QStringList{u"bible/old.md"_qs});
    // The refusal message is written into the reply.
    QVERIFY(reply().text.contains(u"The Trash refused the item."_qs));
}

void tst_AgentTurn::outsidePathsAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("absolute") << u"/tmp/slatebox-outside.md"_qs;
    QTest::newRow("parent") << u"../outside.md"_qs;
    QTest::newRow("parent inside") << u"notes/../../outside.md"_qs;
    QTest::newRow("dot piece") << u"notes/./x.md"_qs;
    QTest::newRow("empty piece") << u"notes//x.md"_qs;
    QTest::newRow("trailing slash") << u"notes/x.md/"_qs;
    QTest::newRow("backslash") << u"notes\\x.md"_qs;
    QTest::newRow("NUL") << QString(u"notes/x\0.md"_qs);
    // The git rows cover the folder name in another letter case too.
    QTest::newRow("git folder") << u".git/config"_qs;
    QTest::newRow("git folder, other case") << u".GIT/hooks/pre-commit"_qs;
    // Over 400 characters; the note shows only the first 200.
    QTest::newRow("very long") << u"../"_qs + QString(400, u'x');
    QTest::newRow("escape sequence") << u"notes/\x1b[2Jx.md"_qs;
    QTest::newRow("line break") << u"notes/x\n.md"_qs;
    QTest::newRow("name too long") << u"notes/"_qs + QString(300, u'x');
    QTest::newRow("path too deep") << u"deep/"_qs.repeated(300) + u"x.md"_qs;
}

void tst_AgentTurn::outsidePathsAreRefused()
{
    QFETCH(QString, path);
    // A real git config, so the test can check it is left untouched.
    QVERIFY(m_clone->write(u".git/config"_qs, "[core]\n"));
    const FileIndex files = m_session->files().index();
    const QList<SidebarSection> sections = m_session->sections();
    // Top-level entries, hidden ones included, taken before the turn.
    const QStringList topLevel =
        QDir(m_clone->root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The same path goes through edit, asset and delete, so the reply holds three notes, each
    // followed by a blank line.
    runTurn(Script{{at(Event::edit(path, u"pwned"_qs)), at(Event::asset(path, u"AAEC"_qs)),
                    at(Event::deleted(path))}});
    // Not even a folder on the way was made.
    QCOMPARE(
        QDir(m_clone->root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        topLevel);
    QCOMPARE(m_session->files().index(), files);
    QCOMPARE(m_session->sections(), sections);
    QVERIFY(m_session->files().dirtyPaths().isEmpty());
    QVERIFY(!QFile::exists(u"/tmp/slatebox-outside.md"_qs));
    QVERIFY(!QFile::exists(QDir(m_clone->root()).absoluteFilePath(u"../outside.md"_qs)));
    QFile config(m_clone->absolute(u".git/config"_qs));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.readAll(), QByteArray("[core]\n"));
    const QString note = u"\u26A0 Ignored a file change outside the project: "_qs + path.left(200);
    QCOMPARE(reply().text, note + u'\n' + u'\n' + note + u'\n' + u'\n' + note + u'\n');
}

void tst_AgentTurn::symlinkOutOfTheCloneIsRefused()
{
    // A link inside the clone to a folder outside it; writing through it must be refused like any
    // outside path.
    QVERIFY(m_clone->symlink(m_outside->path(), u"bible/link"_qs));
    runTurn(Script{{at(Event::edit(u"bible/link/escape.md"_qs, u"x"_qs))}});
    QVERIFY(!QFile::exists(m_outside->filePath(u"escape.md"_qs)));
    QVERIFY(!m_session->files().index().contains(u"bible/link/escape.md"_qs));
    QVERIFY(reply().text.startsWith(u"\u26A0 Ignored a file change outside the project: "));
}

void tst_AgentTurn::regenerateTitle()
{
    runTurn(Script{{at(Event::delta(u"one"_qs))}}, u"first"_qs);
    std::optional<QString> answer;
    QList<AgentChatBody::Message> asked;
    // The title source records the messages it is asked about and answers with the value answer
    // holds at that moment.
    m_session->agentTurn().setTitleSource([&](QList<AgentChatBody::Message> messages) {
        asked = messages;
        // A capture-less coroutine lambda called at once with answer as a by-value parameter, so
        // the coroutine frame holds its own copy and nothing dangles once the outer lambda
        // returns.
        return [](std::optional<QString> title) -> QCoro::Task<std::optional<QString>> {
            co_return title;
        }(answer);
    });
    active().setCustomTitle(u"Mine"_qs);
    QSignalSpy ended(&m_session->agentTurn(), &AgentTurn::titleRequestEnded);

    // An empty answer keeps the custom title.
    answer = QString();
    m_session->regenerateTitle(active().id());
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(active().customTitle(), u"Mine"_qs);
    // The request carries both messages of the conversation, the user's first.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.first().role, u"user"_qs);
    QCOMPARE(asked.first().content, u"first"_qs);

    answer = u"Harbour notes"_qs;
    m_session->regenerateTitle(active().id());
    QTRY_COMPARE(ended.count(), 2);
    // A real answer clears the custom title and becomes the generated one, which the title then
    // shows.
    QCOMPARE(active().customTitle(), std::nullopt);
    QCOMPARE(active().generatedTitle(), u"Harbour notes"_qs);
    QCOMPARE(active().title(), u"Harbour notes"_qs);

    // A conversation without user messages asks nothing.
    AgentConversation *fresh = m_session->newConversation();
    m_session->regenerateTitle(fresh->id());
    // A short wait to show that no request ends, since none starts.
    QTest::qWait(50);
    QCOMPARE(ended.count(), 2);
}

void tst_AgentTurn::saveFailureDuringATurnKeepsTheReplyInPlace()
{
    m_script = Script{{at(Event::delta(u"Half"_qs))}, Ending::WhenStopped, {}};
    QSignalSpy ended(&m_session->agentTurn(), &AgentTurn::turnEnded);
    active().setComposer(u"Go"_qs);
    m_session->sendComposer();
    QTRY_COMPARE(active().messages().at(1).text, u"Half"_qs);
    // Appended while the turn is still streaming into the message at index 1.
    m_session->appendAssistantMessage(u"Save failed: offline"_qs);
    m_session->stopAgent();
    QVERIFY(ended.wait(5000));
    QCOMPARE(active().messages().size(), 3);
    // The stop marker goes to the turn's own reply, not to the appended message, and the appended
    // message reaches the chats file.
    QCOMPARE(active().messages().at(1).text, u"Half\n\n(stopped)"_qs);
    QCOMPARE(active().messages().at(2).text, u"Save failed: offline"_qs);
    QFile file(*m_session->chatStore().chatFileURL());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Save failed: offline"));
}

void tst_AgentTurn::reasoningGrowsInPlace()
{
    // 200 one-digit reasoning pieces, each its own event.
    constexpr int deltas = 200;
    QList<Step> steps;
    QString expected;
    for (int i = 0; i < deltas; ++i) {
        const QString piece = QString::number(i % 10);
        steps.append(at(Event::reasoning(piece)));
        expected += piece;
    }
    steps.append(at(Event::delta(u"Done"_qs)));
    // Each time the live reasoning lands in a buffer other than the one it was in.
    int moves = 0;
    const QChar *buffer = nullptr;
    // Counts how often the live reasoning string's data pointer changes.
    connect(&m_session->agentPane(), &AgentPaneState::agentReasoningChanged, this, [&] {
        const std::optional<QString> &reasoning = m_session->agentPane().agentReasoning();
        if (reasoning && reasoning->constData() != buffer) {
            ++moves;
            buffer = reasoning->constData();
        }
    });

    runTurn(Script{steps});

    QCOMPARE(reply().thoughts, QStringList{expected});
    // Grown in place, the buffer moves only when its capacity runs out; rebuilt from a copy on
    // every delta, it moves every time.
    QVERIFY2(moves < deltas / 10,
             qPrintable(u"moved %1 times in %2 deltas"_qs.arg(moves).arg(deltas)));
}

void tst_AgentTurn::closingMidTurnWritesTitleAndUsage()
{
    // A short debounce, so the write scheduled by sending happens quickly.
    m_session->chatStore().setDebounceDelay(20ms);
    AgentTurnUsage usage;
    usage.inputTokens = 900;
    usage.outputTokens = 12;
    m_script = Script{{at(Event::title(u"Pier notes"_qs)), at(Event::usageReport(usage))},
                      Ending::WhenStopped,
                      {}};
    // The title and the usage come after the write that sending scheduled has been made.
    m_script.startWhen = [session = m_session.get()] {
        return !session->chatStore().isWritePending();
    };
    active().setComposer(u"Go"_qs);
    m_session->sendComposer();
    QTRY_COMPARE(active().lastUsage(), usage);
    QCOMPARE(active().generatedTitle(), u"Pier notes"_qs);
    QVERIFY(!m_session->chatStore().isWritePending());
    const QString file = *m_session->chatStore().chatFileURL();

    // Closing mid-turn must still write the title and usage that arrived after the last scheduled
    // write.
    m_session.reset();

    // Decoded from the file as the close left it: one chat holding both.
    const std::optional<SavedChats> saved = SavedChats::decode(readAll(file));
    QVERIFY(saved);
    QCOMPARE(saved->chats.size(), 1);
    QCOMPARE(saved->chats.first().generatedTitle, u"Pier notes"_qs);
    QCOMPARE(saved->chats.first().usage, usage);
}

void tst_AgentTurn::closingTheSessionMidTurnStopsQuietly()
{
    // Shared with the scripted stream, which sets it once the generator ends or is destroyed.
    const auto streamFinished = std::make_shared<bool>(false);
    m_script = Script{{at(Event::reasoning(u"pondering"_qs))}, Ending::WhenStopped, {}};
    m_script.finished = streamFinished;
    active().setComposer(u"Go"_qs);
    m_session->sendComposer();
    QTRY_COMPARE(m_session->agentPane().agentReasoning(), u"pondering"_qs);
    const QString file = *m_session->chatStore().chatFileURL();

    // Closed while the stream is still open and waiting for a stop.
    m_session.reset();

    const QByteArray onClose = readAll(file);
    QVERIFY(onClose.contains("Go"));
    // The scripted stream sees the stop on its next poll and ends; the turn resumes with its
    // session gone and must leave the chats as the close wrote them, without a stop marker.
    QTRY_VERIFY(*streamFinished);
    // A short wait for anything the resumed turn might still write.
    QTest::qWait(50);
    QCOMPARE(readAll(file), onClose);
    QVERIFY(!onClose.contains("(stopped)"));
}

QTEST_GUILESS_MAIN(tst_AgentTurn)
#include "tst_AgentTurn.moc"
