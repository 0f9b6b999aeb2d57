// Whole agent turns through ProjectSession against the reference service: the stream, the
// project's clone on disk, the chats file and a restart, and the ways a turn can fail.

#include <memory>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/agent/AgentConversation.h"
#include "core/agent/AgentNotes.h"
#include "core/agent/SavedChats.h"
#include "core/git/GitClient.h"
#include "core/git/GitThreadCheck.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/service/SharedNetwork.h"
#include "core/service/StreamingNetwork.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/MergeConflicts.h"
#include "core/session/ProjectLoader.h"
#include "core/session/ProjectSession.h"
#include "support/ServerProcess.h"
#include "support/ServiceRequest.h"

namespace {

const QString token = u"alice-token-1"_qs;
const QString org = u"alice"_qs;

// Wraps one event in the script format that the `/v1/test/agent-turn` hook takes: a pause in
// milliseconds and the event. The default of 5 ms keeps the steps in order without slowing the
// tests.
QJsonObject step(const QJsonObject &event, int pauseMs = 5)
{
    return {{u"pauseMs"_qs, pauseMs}, {u"event"_qs, event}};
}

// Builds an edit event that carries the file's whole new text, not a patch. The race test relies
// on this and resends every line with each edit.
QJsonObject edit(const QString &path, const QString &contents)
{
    return {{u"edit"_qs, QJsonObject{{u"path"_qs, path}, {u"contents"_qs, contents}}}};
}

// An unreadable or missing file yields an empty array, so the comparison that follows fails
// instead of the read throwing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The server and network manager live for the whole run, while each test gets a fresh temporary
// directory and its own project from openNewProject.
class tst_AgentTurnIntegration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scriptedTurnReachesDiskSessionAndChats();
    void demoTurnInAgentMode();
    void faults_data();
    void faults();
    void stopMidStream();
    void typingNeverLosesACharacter();

private:
    // A new project of the service, cloned and opened as a session in agent mode.
    std::unique_ptr<ProjectSession> openNewProject();
    // Loads a session from the current clone the way a restart would, handing ownership to the
    // caller; the scripted test uses it to check what survives on disk.
    std::unique_ptr<ProjectSession> reopen() const;
    QJsonObject request(const QByteArray &verb, const QString &path, const QJsonObject &body);
    // Posts the script to the server's test hook and ignores the reply; the hook exists only
    // because the server is started with `--test-hooks`.
    void scriptNextTurn(const QJsonObject &script);
    // Sends `text` and waits for the turn's end.
    bool runTurn(ProjectSession &session, const QString &text);
    // For example, with slug `turn-3` and relative `bible/tone.md` this gives
    // `<tmp>/turn-3/bible/tone.md`. An empty relative gives the clone root.
    QString clonePath(const QString &relative = {}) const;

    // Shared by every test, so projects created earlier stay on the server for the rest of the
    // run.
    ServerProcess m_server;
    QNetworkAccessManager m_network;
    // Recreated in init and deleted in cleanup, which removes the clone.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_slug;
    // Counts projects across tests so that each slug is new to the long-lived server.
    int m_projects = 0;
};

void tst_AgentTurnIntegration::initTestCase()
{
    // Keeps the device token in memory rather than the platform keychain.
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    // Gives git a name and email to commit with, so commits in the clone do not depend on the
    // machine's git configuration.
    GitClient::setFallbackIdentity(u"Alice"_qs, u"alice@x.test"_qs);
    // The user's token must match `token`, since every request and saved credential uses it.
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token, u"--test-hooks"_qs}),
             qPrintable(m_server.errorString()));
    // Points the settings at the local server, so sessions loaded later talk to it.
    QSettings().setValue(u"apiBaseURL"_qs, m_server.baseUrl().toString());
    SharedNetwork::setManager(&m_network);
}

void tst_AgentTurnIntegration::init()
{
    // Saved again before each test, keyed by the server's URL.
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
    // Empty timeouts for each test; stopMidStream's 5 s pause and the 30 s wait in runTurn are
    // measured against these.
    StreamingNetwork::setTimeouts({});
    // Clears saved chats from earlier tests; the scripted test expects exactly one chat in the
    // file.
    QDir(ChatStore::chatsRoot()).removeRecursively();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_AgentTurnIntegration::cleanup()
{
    m_dir.reset();
}

QString tst_AgentTurnIntegration::clonePath(const QString &relative) const
{
    const QString root = m_dir->path() + u'/' + m_slug;
    return relative.isEmpty() ? root : root + u'/' + relative;
}

QJsonObject tst_AgentTurnIntegration::request(const QByteArray &verb, const QString &path,
                                              const QJsonObject &body)
{
    return ServiceRequest::send(m_network, m_server.baseUrl(), token, verb, path, body);
}

void tst_AgentTurnIntegration::scriptNextTurn(const QJsonObject &script)
{
    request("POST", u"/v1/test/agent-turn"_qs, script);
}

std::unique_ptr<ProjectSession> tst_AgentTurnIntegration::openNewProject()
{
    // Yields `turn-1`, `turn-2` and so on, one per call in this run.
    m_slug = u"turn-"_qs + QString::number(++m_projects);
    const QJsonObject created = request("POST", u"/v1/projects"_qs,
                                        QJsonObject{{u"org"_qs, org},
                                                    {u"slug"_qs, m_slug},
                                                    {u"title"_qs, u"Harbour"_qs},
                                                    {u"type"_qs, u"film"_qs}});
    {
        // The clone the service would have made before the window opened.
        const GitThreadCheck::AllowOnUiThread deliberately;
        // A blocking git clone on the test's thread, permitted only inside this scope by the
        // AllowOnUiThread guard.
        GitClient::clone(created.value(u"cloneUrl"_qs).toString(), clonePath());
    }
    auto session = reopen();
    // Every test runs its turns in agent mode.
    session->agentPane().setAgentMode(AgentMode::Agent);
    return session;
}

std::unique_ptr<ProjectSession> tst_AgentTurnIntegration::reopen() const
{
    return std::unique_ptr<ProjectSession>(ProjectLoader::load(clonePath(), org, m_slug));
}

bool tst_AgentTurnIntegration::runTurn(ProjectSession &session, const QString &text)
{
    // The spy is attached before sending, so an end emitted during sendComposer is still recorded.
    // That is why isEmpty is checked before waiting up to 30 s.
    QSignalSpy ended(&session.agentTurn(), &AgentTurn::turnEnded);
    session.agentPane().activeConversation()->setComposer(text);
    session.sendComposer();
    return !ended.isEmpty() || ended.wait(30000);
}

void tst_AgentTurnIntegration::scriptedTurnReachesDiskSessionAndChats()
{
    auto session = openNewProject();
    // The fresh clone must contain this file, or the later delete step would have nothing to
    // remove.
    QVERIFY(QFile::exists(clonePath(u"characters/mara-quinn/voice.yaml"_qs)));
    const QJsonObject usage{{u"inputTokens"_qs, 1200},
                            {u"outputTokens"_qs, 40},
                            {u"model"_qs, u"grok-4.6"_qs},
                            {u"contextWindow"_qs, 2000000}};
    // Eight raw bytes that go out base64-encoded as an asset and must come back byte for byte, so
    // the check covers a binary file.
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The script covers reasoning, status, a tool call, edits of a new and an existing file, a
    // binary asset, a delete, two text deltas, usage with a title, and the end of the stream.
    const QJsonArray steps{
        step({{u"reasoning"_qs, u"Tone first."_qs}}),
        step({{u"status"_qs, u"write"_qs}}),
        step({{u"tool"_qs,
               QJsonObject{{u"name"_qs, u"write"_qs}, {u"detail"_qs, u"bible/tone.md"_qs}}}}),
        step(edit(u"bible/tone.md"_qs, u"# Tone\n\nQuiet.\n"_qs)),
        step(edit(u"bible/overview.md"_qs, u"# Overview\n\nRewritten.\n"_qs)),
        step({{u"asset"_qs, QJsonObject{{u"path"_qs, u"characters/agent-sketch.png"_qs},
                                        {u"dataBase64"_qs, QString::fromLatin1(png.toBase64())}}}}),
        step({{u"delete"_qs, QJsonObject{{u"path"_qs, u"characters/mara-quinn/voice.yaml"_qs}}}}),
        step({{u"delta"_qs, u"Wrote the tone note"_qs}}),
        step({{u"delta"_qs, u" and trimmed the cast."_qs}}),
        step({{u"usage"_qs, usage}, {u"title"_qs, u"Tone pass"_qs}}),
        step({{u"done"_qs, true}})};
    scriptNextTurn({{u"steps"_qs, steps}});
    QVERIFY(runTurn(*session, u"Write a tone note"_qs));

    const AgentConversation &conversation = *session->agentPane().activeConversation();
    const AgentMessage &reply = conversation.messages().last();
    // The tool call appears as a `· Wrote:` line ahead of the two deltas, which are joined without
    // a separator.
    QVERIFY2(reply.text.endsWith(u"\u00B7 Wrote: bible/tone.md\nWrote the tone note and trimmed "
                                 u"the cast."),
             qPrintable(reply.text));
    QCOMPARE(reply.thoughts, QStringList{u"Tone first."_qs});
    QCOMPARE(conversation.lastUsage()->inputTokens, 1200);
    QCOMPARE(conversation.generatedTitle(), u"Tone pass"_qs);
    QCOMPARE(conversation.title(), u"Tone pass"_qs);

    QCOMPARE(readFile(clonePath(u"bible/tone.md"_qs)), QByteArray("# Tone\n\nQuiet.\n"));
    QCOMPARE(readFile(clonePath(u"bible/overview.md"_qs)),
             QByteArray("# Overview\n\nRewritten.\n"));
    QCOMPARE(readFile(clonePath(u"characters/agent-sketch.png"_qs)), png);
    QVERIFY(!QFile::exists(clonePath(u"characters/mara-quinn/voice.yaml"_qs)));
    QCOMPARE(session->files().index().value(u"bible/tone.md"_qs).contents,
             u"# Tone\n\nQuiet.\n"_qs);
    QVERIFY(session->files().index().value(u"characters/agent-sketch.png"_qs).isBinary);
    QVERIFY(!session->files().index().contains(u"characters/mara-quinn/voice.yaml"_qs));
    // The agent's edit of the existing overview is marked dirty, while the new binary asset is
    // not.
    QVERIFY(session->files().dirtyPaths().contains(u"bible/overview.md"_qs));
    QVERIFY(!session->files().dirtyPaths().contains(u"characters/agent-sketch.png"_qs));

    // Decodes the chats file straight from disk, independent of the session's own state.
    const auto saved = SavedChats::decode(readFile(*session->chatStore().chatFileURL()));
    QVERIFY(saved);
    QCOMPARE(saved->chats.size(), 1);
    QCOMPARE(saved->chats.first().messages, conversation.messages());

    const QList<AgentMessage> transcript = conversation.messages();
    // The first session is destroyed before reloading, so the restored state can come only from
    // disk.
    session.reset();
    auto restarted = reopen();
    QCOMPARE(restarted->agentPane().conversations().size(), 1);
    const AgentConversation &restored = *restarted->agentPane().activeConversation();
    QCOMPARE(restored.messages(), transcript);
    QCOMPARE(restored.title(), u"Tone pass"_qs);
    QCOMPARE(restored.lastUsage()->outputTokens, 40);
    QCOMPARE(restarted->files().index().value(u"bible/tone.md"_qs).contents,
             u"# Tone\n\nQuiet.\n"_qs);
    QVERIFY(!restarted->files().index().contains(u"characters/mara-quinn/voice.yaml"_qs));
}

// No script is queued here, so the turn runs against the service's unscripted reply, and only
// properties any complete reply must have are checked.
void tst_AgentTurnIntegration::demoTurnInAgentMode()
{
    auto session = openNewProject();
    QVERIFY(runTurn(*session, u"Please add an image of Mara"_qs));
    const AgentConversation &conversation = *session->agentPane().activeConversation();
    const AgentMessage &reply = conversation.messages().last();
    QVERIFY(!reply.text.isEmpty());
    QVERIFY2(!reply.text.contains(u"Agent error"), qPrintable(reply.text));
    QVERIFY(reply.thoughts && !reply.thoughts->isEmpty());
    QVERIFY(reply.toolCalls && !reply.toolCalls->isEmpty());
    QVERIFY(conversation.lastUsage());
    // The usage must name a concrete model, not `auto`.
    QVERIFY(conversation.lastUsage()->model != u"auto");
    QVERIFY(conversation.generatedTitle() && !conversation.generatedTitle()->isEmpty());
    QVERIFY(QFile::exists(clonePath(u"characters/agent-sketch.png"_qs)));
    QVERIFY(session->files().index().contains(u"characters/agent-sketch.png"_qs));
    QVERIFY(!session->agentPane().agentBusy());
    // Once the turn has ended, the pane shows no activity and is not busy.
    QCOMPARE(session->agentPane().agentActivity(), std::nullopt);
}

void tst_AgentTurnIntegration::faults_data()
{
    // Each row pairs a server script with the exact final reply text, and states whether the edit
    // sent before the failure should survive.
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("keepsEdit");

    // An edit placed ahead of each streamed failure, to show that work done before the fault stays
    // on disk and in the index.
    const QJsonObject keep = step(edit(u"bible/kept.md"_qs, u"kept\n"_qs));
    // A 429 status before any stream: the `error` field of the JSON body becomes the message, and
    // no edit is ever sent.
    QTest::newRow("error status") << QJsonObject{{u"status"_qs, 429},
                                                 {u"body"_qs, u"{\"error\":\"slow down\"}"_qs},
                                                 {u"contentType"_qs, u"application/json"_qs}}
                                  << u"Agent error: slow down"_qs << false;
    // An HTML body has no readable error field, so the reply falls back to a generic text carrying
    // the status code, here 502.
    QTest::newRow("error status with HTML") << QJsonObject{{u"status"_qs, 502},
                                                           {u"body"_qs, u"<html>down</html>"_qs},
                                                           {u"contentType"_qs, u"text/html"_qs}}
                                            << u"Agent error: agent chat failed (502)"_qs << false;
    // An error event ends the turn: the text so far keeps a parenthesised error note, and the
    // later `never` delta is not shown.
    QTest::newRow("error event")
        << QJsonObject{{u"steps"_qs, QJsonArray{keep, step({{u"delta"_qs, u"Half"_qs}}),
                                                step({{u"error"_qs, u"model overloaded"_qs}}),
                                                step({{u"delta"_qs, u"never"_qs}})}}}
        << u"Half\n\n(Agent error: model overloaded)"_qs << true;
    // A raw line that is not valid JSON is replaced by the dropped-line warning on its own line,
    // and the stream goes on to `b`.
    QTest::newRow("undecodable line")
        << QJsonObject{{u"steps"_qs,
                        QJsonArray{keep, step({{u"delta"_qs, u"a"_qs}}),
                                   QJsonObject{{u"line"_qs, u"data: {not json"_qs}},
                                   step({{u"delta"_qs, u"b"_qs}}), step({{u"done"_qs, true}})}}}
        << u"a\n"_qs + AgentNotes::DroppedLineWarning + u"\nb" << true;
    // The connection is cut after `Half` with no done event.
    QTest::newRow("dropped connection")
        << QJsonObject{{u"steps"_qs, QJsonArray{keep, step({{u"delta"_qs, u"Half"_qs}}),
                                                QJsonObject{{u"drop"_qs, true}}}}}
        << u"Half"_qs << true;
}

void tst_AgentTurnIntegration::faults()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, reply);
    QFETCH(bool, keepsEdit);
    auto session = openNewProject();
    scriptNextTurn(script);
    QVERIFY(runTurn(*session, u"Go"_qs));
    const QString text = session->agentPane().activeConversation()->messages().last().text;
    // A dropped connection can end either way, so only its reply prefix is fixed; every other row
    // must match exactly.
    if (QString(QTest::currentDataTag()) == u"dropped connection") {
        // Qt reports the cut body as a transport failure, or reads it as a complete answer.
        QVERIFY2(text == reply || text.startsWith(reply + u"\n\n(Agent error: "), qPrintable(text));
    } else {
        QCOMPARE(text, reply);
    }
    QVERIFY(!session->agentPane().agentBusy());
    QCOMPARE(QFile::exists(clonePath(u"bible/kept.md"_qs)), keepsEdit);
    QCOMPARE(session->files().index().contains(u"bible/kept.md"_qs), keepsEdit);
    const auto saved = SavedChats::decode(readFile(*session->chatStore().chatFileURL()));
    QVERIFY(saved);
    // The saved chat's last message matches the shown text even after a failed turn.
    QCOMPARE(saved->chats.first().messages.last().text, text);
}

void tst_AgentTurnIntegration::stopMidStream()
{
    auto session = openNewProject();
    // The 5000 ms step has no event; it holds the stream open so that stop arrives during the
    // pause.
    scriptNextTurn(
        {{u"steps"_qs,
          QJsonArray{step(edit(u"bible/kept.md"_qs, u"kept\n"_qs)),
                     step({{u"delta"_qs, u"Half"_qs}}), QJsonObject{{u"pauseMs"_qs, 5000}},
                     step({{u"delta"_qs, u"never"_qs}}), step({{u"done"_qs, true}})}}});
    QSignalSpy ended(&session->agentTurn(), &AgentTurn::turnEnded);
    session->agentPane().activeConversation()->setComposer(u"Go"_qs);
    session->sendComposer();
    // Waits until the first delta is shown, which means the edit step before it has already been
    // played.
    QTRY_COMPARE_WITH_TIMEOUT(session->agentPane().activeConversation()->messages().last().text,
                              u"Half"_qs, 10000);
    QElapsedTimer elapsed;
    elapsed.start();
    // Stop must end the turn within 3 s, well before the 5 s pause would run out on its own.
    session->stopAgent();
    QVERIFY(!ended.isEmpty() || ended.wait(3000));
    QVERIFY(elapsed.elapsed() < 3000);
    QCOMPARE(session->agentPane().activeConversation()->messages().last().text,
             u"Half\n\n(stopped)"_qs);
    // The edit applied before stop stays on disk.
    QCOMPARE(readFile(clonePath(u"bible/kept.md"_qs)), QByteArray("kept\n"));
    QVERIFY(!session->agentPane().agentBusy());
    QVERIFY(!session->agentTurn().isRunning());
}

// The agent's scripted edits of one file race the user's typing in it, turn after turn, with
// random pauses on both sides: whatever the order, every character the user typed is still in
// the file, and when no conflict came up, so is every change of the agent.
void tst_AgentTurnIntegration::typingNeverLosesACharacter()
{
    constexpr int turns = 40;
    constexpr int editsPerTurn = 5; // 200 edit events, each with typing around it
    // A fresh seed on every run, included in each failure message and the final log so that a
    // failing run can be replayed.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    auto session = openNewProject();
    const QString path = u"bible/race.md"_qs;
    QStringList lines;
    for (int i = 0; i < 16; ++i)
        lines.append(u"line "_qs + QString::number(i));
    // Writes the starting 16 lines as the user would.
    session->updateContents(path, lines.join(u'\n') + u'\n');
    if (!session->files().index().contains(path)) {
        // A new file reaches the index through an agent edit; put it there first.
        scriptNextTurn({{u"steps"_qs, QJsonArray{step(edit(path, lines.join(u'\n') + u'\n'))}}});
        QVERIFY(runTurn(*session, u"Start"_qs));
    }

    QStringList typed;
    int conflicts = 0;
    for (int turn = 0; turn < turns; ++turn) {
        // The agent edits the text it is sent, one line more with every edit. Both sides keep
        // to 16 lines and only ever append to one.
        QStringList agentLines = session->files().index().value(path).contents.split(u'\n');
        QStringList agentTokens;
        QJsonArray steps;
        for (int i = 0; i < editsPerTurn; ++i) {
            // The agent works in the second half of the text...
            const int line = int(random.bounded(9, 16));
            // Unique per turn and edit, for example `[a3.2]`, so each agent change can be found in
            // the final text.
            const QString token = u"[a%1.%2]"_qs.arg(turn).arg(i);
            agentLines[line] += u' ' + token;
            agentTokens.append(token);
            // Each edit sends all agent lines so far after a random pause of 0 to 11 ms, so later
            // edits contain the earlier ones.
            steps.append(step(edit(path, agentLines.join(u'\n')), int(random.bounded(0, 12))));
        }
        steps.append(step({{u"done"_qs, true}}));
        scriptNextTurn({{u"steps"_qs, steps}});

        // The user types a word into a random line every few milliseconds while the turn runs.
        QTimer typist;
        const auto type = [&] {
            // Starts from the current index text, so the typing builds on whichever agent edits
            // have already landed.
            QStringList now = session->files().index().value(path).contents.split(u'\n');
            // ...and the user mostly in the first, now and then in the agent's lines.
            const int line =
                random.bounded(8) == 0 ? int(random.bounded(16)) : int(random.bounded(0, 6));
            // Numbered by the total typed so far, for example `<u0>` and `<u1>`, so no token
            // repeats across turns.
            const QString token = u"<u%1>"_qs.arg(typed.size());
            now[line] += u' ' + token;
            typed.append(token);
            session->updateContents(path, now.join(u'\n'));
            // Re-arms the single-shot timer for 1 to 9 ms. Typing therefore happens only while the
            // event loop runs, which is during runTurn's wait.
            typist.start(int(random.bounded(1, 10)));
        };
        typist.setSingleShot(true);
        QObject::connect(&typist, &QTimer::timeout, type);
        typist.start(int(random.bounded(0, 8)));
        QVERIFY(runTurn(*session, u"Edit the race"_qs));
        // Stopped so that nothing is typed between turns.
        typist.stop();

        const QString text = session->files().index().value(path).contents;
        // Checks every token typed in all turns so far, not just this one.
        for (const QString &token : std::as_const(typed))
            QVERIFY2(text.contains(token),
                     qPrintable(u"seed %1: lost %2 in turn %3"_qs.arg(seed).arg(token).arg(turn)));
        // After a conflict the agent's tokens may be missing, so their check is skipped and the
        // conflict is resolved with LineMergeSide::Ours before the next turn.
        if (session->mergeConflicts().contains(path)) {
            ++conflicts;
            session->mergeConflicts().resolve(path, LineMergeSide::Ours);
            continue;
        }
        for (const QString &token : std::as_const(agentTokens))
            QVERIFY2(text.contains(token),
                     qPrintable(u"seed %1: the agent's %2 missing"_qs.arg(seed).arg(token)));
    }
    // More keystrokes than turns shows that the typing actually overlapped the turns.
    QVERIFY(typed.size() > turns);
    // At least one turn must merge cleanly, so the agent-token check runs at least once.
    QVERIFY2(conflicts < turns, "no turn merged cleanly: the race tests the conflict path only");
    qInfo("seed %u: %lld keystrokes, %d turns ended in a conflict", seed, qlonglong(typed.size()),
          conflicts);
}

// A main without a GUI application; the event loop that the timers and signal spies need still
// runs.
QTEST_GUILESS_MAIN(tst_AgentTurnIntegration)
#include "tst_AgentTurnIntegration.moc"
