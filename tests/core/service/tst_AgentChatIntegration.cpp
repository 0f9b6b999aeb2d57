/*
 * Runs agent-chat turns end to end over real HTTP against a locally started server process,
 * covering the streaming client, the title request and refusal of a client with no token. A test
 * may first post a scripted turn to the server's test hook through script, then starts a turn with
 * agentChat and drains the async generator through consume. consume turns thrown API and transport
 * errors into an Outcome record, so each test compares plain values instead of handling
 * exceptions. The server starts once for the whole case, while init and cleanup give every test
 * its own network manager and reset the streaming timeouts.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "core/base/APIError.h"
#include "core/service/AgentChatHandle.h"
#include "core/service/SharedNetwork.h"
#include "core/service/SlateboxAPI.h"
#include "core/service/StreamingNetwork.h"
#include "core/service/TransportError.h"
#include "support/ServerProcess.h"

using Event = AgentChatEvent;

namespace {

// Token registered for the test user when the server starts; api() sends it on every call that is
// not meant to be signed out.
const QString token = u"alice-token-1"_qs;

// Result of draining one stream: the events received before it ended, plus at most one error. An
// empty error with apiError false and no transportError means a normal end.
struct Outcome {
    QList<Event> events;
    QString error;
    bool apiError = false;
    std::optional<QNetworkReply::NetworkError> transportError;
};

// Appends every event in arrival order. An APIError or TransportError thrown mid-stream stops the
// loop and keeps the events already collected. Exceptions of any other type are not caught and
// leave the task.
QCoro::Task<Outcome> consume(QCoro::AsyncGenerator<Event> stream)
{
    Outcome outcome;
    try {
        // begin and ++ are awaited because each step may have to wait for more data from the
        // network.
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it)
            outcome.events.append(*it);
    } catch (const APIError &error) {
        outcome.error = error.message();
        outcome.apiError = true;
    } catch (const TransportError &error) {
        outcome.error = error.message();
        outcome.transportError = error.code();
    }
    co_return outcome;
}

// Posts a turn description to the server's test hook so the next agent chat is answered from it.
// Returns the HTTP status, or nullopt if the post throws a std::exception, so the caller's
// QCOMPARE against 200 fails as a normal mismatch.
QCoro::Task<std::optional<int>> script(SlateboxAPI api, QJsonObject turn)
{
    try {
        const APIResponse response = co_await api.post(u"v1/test/agent-turn"_qs, turn);
        co_return response.statusCode;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// Pairs the title with an empty string on success. The title optional may itself be empty when the
// server offers none. On a UserFacingError the pair holds an empty optional and the error's
// message.
QCoro::Task<std::pair<std::optional<QString>, QString>>
titleOutcome(SlateboxAPI api, QList<AgentChatBody::Message> messages)
{
    try {
        co_return std::pair(co_await api.agentTitle(messages), QString());
    } catch (const UserFacingError &error) {
        co_return std::pair(std::optional<QString>(), error.message());
    }
}

// Builds a one-user-message request in the given mode, with a two-file project context in which
// both the active file and the layout refer to the context's files.
AgentChatBody turn(const QString &mode, const QString &text)
{
    AgentChatBody body;
    body.model = u"auto"_qs;
    body.mode = mode;
    body.messages = {AgentChatBody::Message{u"user"_qs, text, {}, {}, {}}};
    body.context.title = u"Harbour"_qs;
    body.context.type = u"film"_qs;
    body.context.org = u"alice"_qs;
    body.context.slug = u"harbour"_qs;
    body.context.files = {{u"bible/world.md"_qs, u"# World\n\nA harbour town.\n"_qs},
                          {u"notes/old.md"_qs, u"stale\n"_qs}};
    body.context.activeFile = u"bible/world.md"_qs;
    body.context.projectLayout = QStringList{u"bible/world.md"_qs, u"notes/old.md"_qs};
    return body;
}

// One scripted step: the server waits pauseMs milliseconds, then sends event as a data line. The
// tests below also write steps by hand, with line for raw text, drop to cut the connection, or a
// bare pauseMs for a pure wait.
QJsonObject step(const QJsonObject &event, int pauseMs = 10)
{
    return {{u"pauseMs"_qs, pauseMs}, {u"event"_qs, event}};
}

// Distinct kinds, sorted by enum value, so the result ignores how often and in what order each
// kind arrived. For example, Delta, Usage, Delta, Title gives Delta, Usage, Title, assuming the
// enum declares them in that order.
QList<Event::Kind> kindsOf(const QList<Event> &events)
{
    QList<Event::Kind> kinds;
    for (const Event &event : events) {
        if (!kinds.contains(event.kind))
            kinds.append(event.kind);
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

} // namespace

// A scripted turn is always posted immediately before the chat request it is meant to answer.
class TestAgentChatIntegration : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Starts the server with one user holding token and with test hooks on, which the script
        // endpoint needs. If the start fails here, the whole case stops and the server's error
        // text is reported.
        QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token, u"--test-hooks"_qs}),
                 qPrintable(m_server.errorString()));
    }

    void init()
    {
        // Puts the streaming timeouts back to a default-constructed value, so the 300 ms idle
        // limit from stallHitsTheIdleLimit does not reach later tests.
        StreamingNetwork::setTimeouts({});
        // A new manager per test, registered as the shared one, so no connection carries over from
        // an earlier test.
        m_network = std::make_unique<QNetworkAccessManager>();
        SharedNetwork::setManager(m_network.get());
    }

    void cleanup()
    {
        // Unregister first, so the shared manager pointer never refers to a manager that has
        // already been destroyed.
        SharedNetwork::setManager(nullptr);
        m_network.reset();
    }

    // No script is posted before this turn, so it gets the server's unscripted reply. The prompt
    // asks for edits, an image and a deletion so that the reply covers all nine expected kinds.
    void demoTurnDeliversEveryKind()
    {
        const Outcome outcome = QCoro::waitFor(consume(api().agentChat(
            turn(u"agent"_qs, u"Please edit the notes, add an image and delete the old note"_qs),
            {})));
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        const QList<Event::Kind> all{
            Event::Kind::Delta,  Event::Kind::Reasoning, Event::Kind::Status,
            Event::Kind::Tool,   Event::Kind::Edit,      Event::Kind::Asset,
            Event::Kind::Delete, Event::Kind::Usage,     Event::Kind::Title};
        // Dropped is not in the list, so an undecodable line anywhere in the reply also fails this
        // comparison.
        QCOMPARE(kindsOf(outcome.events), all);
        const auto usage =
            std::find_if(outcome.events.begin(), outcome.events.end(),
                         [](const Event &e) { return e.kind == Event::Kind::Usage; });
        // The find_if result is not checked against end, because the comparison above already
        // proved that a Usage event exists. The reported model must differ from the requested
        // auto.
        QVERIFY(usage->usage->inputTokens > 0);
        QVERIFY(usage->usage->model != u"auto");
    }

    // One turn mixing every step form: single events, a non-JSON data line, a comment line, one
    // line carrying six keys, done, and one more event after done.
    void scriptedTurnArrivesExactly()
    {
        const QJsonObject usage{{u"inputTokens"_qs, 10},
                                {u"outputTokens"_qs, 2},
                                {u"model"_qs, u"demo"_qs},
                                {u"contextWindow"_qs, 1000}};
        const QJsonArray steps{
            step({{u"reasoning"_qs, u"Thinking"_qs}}),
            step({{u"status"_qs, u"read_file"_qs}}),
            step({{u"tool"_qs, QJsonObject{{u"name"_qs, u"read_file"_qs}}}}),
            QJsonObject{{u"line"_qs, u"data: {not json"_qs}},
            QJsonObject{{u"line"_qs, u": comment"_qs}},
            step({{u"delta"_qs, u"Done."_qs},
                  {u"edit"_qs, QJsonObject{{u"path"_qs, u"a.md"_qs}, {u"contents"_qs, u"A"_qs}}},
                  {u"asset"_qs,
                   QJsonObject{{u"path"_qs, u"b.png"_qs}, {u"dataBase64"_qs, u"AA=="_qs}}},
                  {u"delete"_qs, QJsonObject{{u"path"_qs, u"c.md"_qs}}},
                  {u"usage"_qs, usage},
                  {u"title"_qs, u"Harbour"_qs}}),
            step({{u"done"_qs, true}}),
            step({{u"delta"_qs, u"after done"_qs}})};
        QCOMPARE(QCoro::waitFor(script(api(), {{u"steps"_qs, steps}})), 200);

        const Outcome outcome =
            QCoro::waitFor(consume(api().agentChat(turn(u"ask"_qs, u"hi"_qs), {})));
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        // The last AgentTurnUsage field is the prompt breakdown, which the scripted usage leaves
        // out.
        const QList<Event> expected{Event::reasoning(u"Thinking"_qs),
                                    Event::status(u"read_file"_qs),
                                    Event::tool(u"read_file"_qs, {}, {}, {}),
                                    Event::dropped(u"data: {not json"_qs),
                                    Event::delta(u"Done."_qs),
                                    Event::edit(u"a.md"_qs, u"A"_qs),
                                    Event::asset(u"b.png"_qs, u"AA=="_qs),
                                    Event::deleted(u"c.md"_qs),
                                    Event::usageReport(AgentTurnUsage{10, 2, u"demo"_qs, 1000, {}}),
                                    Event::title(u"Harbour"_qs)};
        QCOMPARE(outcome.events, expected);
    }

    // Each row is a whole scripted turn. status, body and contentType make the server answer with
    // a plain HTTP response, while steps script a stream. events is the expected event count.
    void scriptedFaults_data()
    {
        QTest::addColumn<QJsonObject>("turn");
        QTest::addColumn<int>("events");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("apiError");

        // A JSON body whose error is a string gives that string as the message.
        QTest::newRow("429 with an error text")
            << QJsonObject{{u"status"_qs, 429},
                           {u"body"_qs, u"{\"error\":\"slow down\"}"_qs},
                           {u"contentType"_qs, u"application/json"_qs}}
            << 0 << u"slow down"_qs << true;
        // A body that is not JSON falls back to a message built from the status code.
        QTest::newRow("502 with HTML") << QJsonObject{{u"status"_qs, 502},
                                                      {u"body"_qs, u"<html>down</html>"_qs},
                                                      {u"contentType"_qs, u"text/html"_qs}}
                                       << 0 << u"agent chat failed (502)"_qs << true;
        // The error event ends the stream, so only the first delta is delivered and the delta
        // after the error never arrives.
        QTest::newRow("error event")
            << QJsonObject{{u"steps"_qs, QJsonArray{step({{u"delta"_qs, u"a"_qs}}),
                                                    step({{u"error"_qs, u"model overloaded"_qs}}),
                                                    step({{u"delta"_qs, u"b"_qs}})}}}
            << 1 << u"model overloaded"_qs << true;
        // A stream that simply ends without done counts as a normal end: both deltas arrive and no
        // error is raised.
        QTest::newRow("no done") << QJsonObject{{u"steps"_qs,
                                                 QJsonArray{step({{u"delta"_qs, u"a"_qs}}),
                                                            step({{u"delta"_qs, u"b"_qs}})}}}
                                 << 2 << QString() << false;
    }

    void scriptedFaults()
    {
        QFETCH(QJsonObject, turn);
        QFETCH(int, events);
        QFETCH(QString, error);
        QFETCH(bool, apiError);

        // The script post must answer 200 even when the scripted turn itself is a failing status.
        QCOMPARE(QCoro::waitFor(script(api(), turn)), 200);
        const Outcome outcome =
            QCoro::waitFor(consume(api().agentChat(::turn(u"ask"_qs, u"hi"_qs), {})));
        QCOMPARE(outcome.events.size(), events);
        QCOMPARE(outcome.error, error);
        QCOMPARE(outcome.apiError, apiError);
    }

    void droppedConnectionKeepsWhatArrived()
    {
        // drop makes the server cut the connection right after the first delta, without ever
        // sending done.
        const QJsonArray steps{step({{u"delta"_qs, u"a"_qs}}), QJsonObject{{u"drop"_qs, true}}};
        QCOMPARE(QCoro::waitFor(script(api(), {{u"steps"_qs, steps}})), 200);
        const Outcome outcome =
            QCoro::waitFor(consume(api().agentChat(turn(u"ask"_qs, u"hi"_qs), {})));
        QCOMPARE(outcome.events, QList<Event>{Event::delta(u"a"_qs)});
        // A lost connection is a transport failure when Qt notices the missing last chunk; when
        // it reads the cut body as complete, the stream simply ends without `done`.
        QVERIFY(!outcome.apiError);
        if (outcome.transportError)
            QCOMPARE(*outcome.transportError, QNetworkReply::RemoteHostClosedError);
        else
            QVERIFY(outcome.error.isEmpty());
    }

    // The 300 ms idle limit is far shorter than the 3000 ms wait between the first delta and done.
    // The 60 s whole-turn limit is never reached, so only the idle limit can end this turn.
    void stallHitsTheIdleLimit()
    {
        StreamingNetwork::setTimeouts({std::chrono::milliseconds(300), std::chrono::seconds(60)});
        const QJsonArray steps{step({{u"delta"_qs, u"a"_qs}}), QJsonObject{{u"pauseMs"_qs, 3000}},
                               step({{u"done"_qs, true}})};
        QCOMPARE(QCoro::waitFor(script(api(), {{u"steps"_qs, steps}})), 200);
        const Outcome outcome =
            QCoro::waitFor(consume(api().agentChat(turn(u"ask"_qs, u"hi"_qs), {})));
        QCOMPARE(outcome.events.size(), 1);
        QCOMPARE(outcome.transportError, QNetworkReply::TimeoutError);
    }

    // A timer stops the handle 300 ms in, during the 3000 ms wait. The turn must end cancelled
    // after the first delta and in under 2 s, which shows that stop cuts the wait short.
    void stopEndsWithCancellation()
    {
        const QJsonArray steps{step({{u"delta"_qs, u"a"_qs}}), QJsonObject{{u"pauseMs"_qs, 3000}},
                               step({{u"done"_qs, true}})};
        QCOMPARE(QCoro::waitFor(script(api(), {{u"steps"_qs, steps}})), 200);
        AgentChatHandle handle;
        // The lambda holds its own copy of handle, and the test relies on stop() through that copy
        // ending the turn started with the original.
        QTimer::singleShot(300, [handle]() mutable { handle.stop(); });
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome =
            QCoro::waitFor(consume(api().agentChat(turn(u"ask"_qs, u"hi"_qs), handle)));
        QCOMPARE(outcome.events.size(), 1);
        QCOMPARE(outcome.transportError, QNetworkReply::OperationCanceledError);
        QVERIFY(clock.elapsed() < 2000);
    }

    // A real prompt must yield a non-empty title. A prompt of punctuation only must yield no title
    // and still no error.
    void title()
    {
        const auto [title, error] = QCoro::waitFor(titleOutcome(
            api(),
            {AgentChatBody::Message{u"user"_qs, u"Write the harbour scene"_qs, {}, {}, {}}}));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(title && !title->isEmpty());

        const auto [none, noError] = QCoro::waitFor(
            titleOutcome(api(), {AgentChatBody::Message{u"user"_qs, u"?!"_qs, {}, {}, {}}}));
        QVERIFY2(noError.isEmpty(), qPrintable(noError));
        QCOMPARE(none, std::nullopt);
    }

    // A client without a token calls the same server. The refusal must arrive as an APIError
    // carrying a message.
    void signedOutIsRefused()
    {
        const Outcome outcome =
            QCoro::waitFor(consume(SlateboxAPI(m_server.baseUrl(), std::nullopt)
                                       .agentChat(turn(u"ask"_qs, u"hi"_qs), {})));
        QVERIFY(outcome.apiError);
        QVERIFY(!outcome.error.isEmpty());
    }

private:
    // Every call in these tests except signedOutIsRefused goes through this helper with the test
    // user's token.
    SlateboxAPI api() const { return SlateboxAPI(m_server.baseUrl(), token); }

    ServerProcess m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// Runs under a Qt core application without a GUI; its event loop drives the network replies and
// the coroutines that waitFor waits on.
QTEST_GUILESS_MAIN(TestAgentChatIntegration)
#include "tst_AgentChatIntegration.moc"
