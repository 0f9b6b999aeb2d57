/*
 * Tests the agent chat stream client against an in-process HTTP responder that plays queued
 * answers. It covers framing, HTTP failures, the line-size limit, delivery timing, redirects,
 * request contents, stopping, timeouts and the title request. init gives every test default
 * timeouts, the standard line limit, a new shared network manager and a new listening responder.
 * Each test enqueues answers, then drains agentChat through consume or consumeSlowly into an
 * Outcome. The responder also records requests and counts answers still being written, which lets
 * tests check what was sent and that an aborted transfer really closed.
 */
#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "core/base/APIError.h"
#include "core/base/DecodingError.h"
#include "core/base/InputLimits.h"
#include "core/service/AgentChatHandle.h"
#include "core/service/SharedNetwork.h"
#include "core/service/SlateboxAPI.h"
#include "core/service/StreamingNetwork.h"
#include "core/service/TransportError.h"
#include "support/TestResponder.h"

using Event = AgentChatEvent;
using Response = TestResponder::Response;

namespace {

// How a consumed stream ended: normally (no error), or with the text and kind of its error.
struct Outcome {
    QList<Event> events;
    QString error;
    bool apiError = false;
    std::optional<QNetworkReply::NetworkError> transportError;
};

// onEvent runs right after each event is stored and before the next one is awaited, so a test can
// stop the handle or take timings between events.
QCoro::Task<Outcome> consume(QCoro::AsyncGenerator<Event> stream,
                             std::function<void(const Event &)> onEvent = {})
{
    Outcome outcome;
    try {
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
            outcome.events.append(*it);
            if (onEvent)
                onEvent(*it);
        }
    } catch (const APIError &error) {
        outcome.error = error.message();
        outcome.apiError = true;
    } catch (const TransportError &error) {
        outcome.error = error.message();
        outcome.transportError = error.code();
    }
    co_return outcome;
}

// A consumer that is busy elsewhere between events: the rest of the answer arrives, and the
// transfer ends, while it is not listening.
QCoro::Task<Outcome> consumeSlowly(QCoro::AsyncGenerator<Event> stream,
                                   std::chrono::milliseconds pause)
{
    Outcome outcome;
    try {
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
            outcome.events.append(*it);
            // The sleep happens while the transfer keeps running. Lines that arrive in the
            // meantime, including the final bytes after the connection has closed, must still be
            // handed out afterwards.
            co_await QCoro::sleepFor(pause);
        }
    } catch (const APIError &error) {
        outcome.error = error.message();
        outcome.apiError = true;
    } catch (const TransportError &error) {
        outcome.error = error.message();
        outcome.transportError = error.code();
    }
    co_return outcome;
}

// QCoro::waitFor does not carry an exception out, so failures are caught inside the coroutine.
QCoro::Task<std::pair<std::optional<QString>, QString>>
titleOutcome(SlateboxAPI api, QList<AgentChatBody::Message> messages)
{
    // Only the kind of failure is reported, as api or decoding; the message itself is discarded.
    try {
        co_return std::pair(co_await api.agentTitle(messages), QString());
    } catch (const APIError &) {
        co_return std::pair(std::optional<QString>(), u"api"_qs);
    } catch (const DecodingError &) {
        co_return std::pair(std::optional<QString>(), u"decoding"_qs);
    }
}

// A one-message agent-mode request whose context has a title, type, org and slug but no files,
// active file or layout.
AgentChatBody sampleBody()
{
    AgentChatBody body;
    body.model = u"auto"_qs;
    body.mode = u"agent"_qs;
    body.messages = {AgentChatBody::Message{u"user"_qs, u"Write the scene"_qs, {}, {}, {}}};
    body.context.title = u"Harbour Lights"_qs;
    body.context.type = u"series"_qs;
    body.context.org = u"demo"_qs;
    body.context.slug = u"harbour"_qs;
    return body;
}

// Wraps Response::lines with a default pause of 20 ms.
Response streamOf(const QList<QByteArray> &lines, int pauseMs = 20)
{
    return Response::lines(lines, pauseMs);
}

} // namespace

class TestAgentChatStream : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Resets the timeouts and the line limit for every test, because timeouts and
        // overlongLineEndsTheTurn change them.
        StreamingNetwork::setTimeouts({});
        StreamingNetwork::setLineLimit(InputLimits::agentStreamLineBytes);
        // A manager per test: each responder is a new server, never a kept-alive connection.
        m_network = std::make_unique<QNetworkAccessManager>();
        SharedNetwork::setManager(m_network.get());
        m_responder = std::make_unique<TestResponder>();
        // The responder must be listening before any request is made, otherwise the test stops
        // here.
        QVERIFY(m_responder->listen());
    }

    void cleanup()
    {
        // The manager is unregistered before it is deleted, and the responder is torn down only
        // after the network is gone.
        SharedNetwork::setManager(nullptr);
        m_network.reset();
        m_responder.reset();
    }

    void streamRules_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<QList<Event>>("events");
        QTest::addColumn<QString>("error"); // empty: the stream ends normally

        // The event field and the empty line yield nothing, and the delta sent after done is never
        // read.
        QTest::newRow("done stops reading")
            << streamOf({"event: message", "", R"(data: {"delta":"Hel"})",
                         R"(data: {"delta":"lo","done":true})", R"(data: {"delta":"late"})"})
            << QList<Event>{Event::delta(u"Hel"_qs), Event::delta(u"lo"_qs)} << QString();
        // A body that ends without done is a normal end, and done false does not end it early.
        QTest::newRow("ends without done")
            << streamOf({R"(data: {"reasoning":"r"})", R"(data: {"title":"T","done":false})"})
            << QList<Event>{Event::reasoning(u"r"_qs), Event::title(u"T"_qs)} << QString();
        // The second piece arrives 30 ms later with no line break; the unterminated tail must
        // still be decoded once the transfer ends.
        QTest::newRow("last line without line break")
            << Response{200,   {{"Content-Type", "text/event-stream"}},
                        {},    {{"data: {\"delta\":", 0}, {"\"tail\"}", 30}},
                        false, false}
            << QList<Event>{Event::delta(u"tail"_qs)} << QString();
        // A Dropped event does not end the stream; the next line is still read.
        QTest::newRow("dropped line and the stream goes on")
            << streamOf({"data: {not json", R"(data: {"delta":"ok"})"})
            << QList<Event>{Event::dropped(u"data: {not json"_qs), Event::delta(u"ok"_qs)}
            << QString();
        // The error line's own delta is lost and nothing after it is read; the error surfaces as
        // an APIError.
        QTest::newRow("error event ends the stream")
            << streamOf({R"(data: {"delta":"a"})", R"(data: {"delta":"b","error":"quota used up"})",
                         R"(data: {"delta":"c"})"})
            << QList<Event>{Event::delta(u"a"_qs)} << u"quota used up"_qs;
        // The true after the pieces is used here to cut the connection mid-body. The stream still
        // ends with no error and keeps both deltas.
        QTest::newRow("connection dropped mid-body")
            << Response{200,  {{"Content-Type", "text/event-stream"}},
                        {},   {{"data: {\"delta\":\"a\"}\n", 0}, {"data: {\"delta\":\"b\"}\n", 30}},
                        true, false}
            << QList<Event>{Event::delta(u"a"_qs), Event::delta(u"b"_qs)} << QString();
        // A JSON body whose error is a string gives that string as the message.
        QTest::newRow("429 with an error text")
            << Response::json(429, R"({"error":"slow down"})") << QList<Event>{} << u"slow down"_qs;
        // A non-JSON body falls back to agent chat failed with the status code.
        QTest::newRow("502 with HTML") << Response{502,
                                                   {{"Content-Type", "text/html"}},
                                                   "<html>Bad gateway</html>",
                                                   {},
                                                   false,
                                                   false}
                                       << QList<Event>{} << u"agent chat failed (502)"_qs;
        // An error field that is not a string is ignored in favour of the status message.
        QTest::newRow("400 with a non-string error")
            << Response::json(400, R"({"error":42})") << QList<Event>{}
            << u"agent chat failed (400)"_qs;
        // Only 200 starts a stream: a 201 with a valid event-stream body is still an APIError, and
        // no event is read.
        QTest::newRow("201 is no stream") << Response{201,
                                                      {{"Content-Type", "text/event-stream"}},
                                                      "data: {\"delta\":\"x\"}\n",
                                                      {},
                                                      false,
                                                      false}
                                          << QList<Event>{} << u"agent chat failed (201)"_qs;
    }

    // Every failure in this table must be an APIError, so a non-empty expected error means
    // apiError must be true.
    void streamRules()
    {
        QFETCH(Response, response);
        QFETCH(QList<Event>, events);
        QFETCH(QString, error);

        m_responder->enqueue(response);
        const Outcome outcome = QCoro::waitFor(consume(api().agentChat(sampleBody(), {})));
        QCOMPARE(outcome.events, events);
        QCOMPARE(outcome.error, error);
        QCOMPARE(outcome.apiError, !error.isEmpty());
    }

    void overlongLineEndsTheTurn_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<QList<Event>>("events");

        // 2 MB in pieces of 64 KB against a limit of 1 MB: the line must be refused once it
        // passes the limit, not held whole and decoded.
        const QByteArray start = "data: {\"delta\":\"";
        // One normal line comes first, then the start of a line followed by 32 pieces of 64 KB
        // with no line break, 5 ms apart, 2 MB in all.
        QList<TestResponder::Piece> endless{{"data: {\"delta\":\"a\"}\n", 0}};
        endless.append({start, 0});
        for (int i = 0; i < 32; ++i)
            endless.append({QByteArray(64 * 1024, 'x'), 5});
        // The first delta is delivered before the overlong line is refused.
        QTest::newRow("a line that never ends")
            << Response{200, {{"Content-Type", "text/event-stream"}}, {}, endless, false, false}
            << QList<Event>{Event::delta(u"a"_qs)};
        // A complete line of about 2 MB is refused, and the valid line after it is never reached.
        QTest::newRow("a whole line over the limit")
            << streamOf(
                   {start + QByteArray(2 * 1024 * 1024, 'x') + "\"}", R"(data: {"delta":"after"})"})
            << QList<Event>{};
    }

    void overlongLineEndsTheTurn()
    {
        QFETCH(Response, response);
        QFETCH(QList<Event>, events);

        // Sets the limit to 1 MB to match the expected error text, whatever the standard limit is.
        StreamingNetwork::setLineLimit(1024 * 1024);
        m_responder->enqueue(response);
        const Outcome outcome = QCoro::waitFor(consume(api().agentChat(sampleBody(), {})));
        QCOMPARE(outcome.events, events);
        QCOMPARE(outcome.error, u"the agent sent a line over 1 MB"_qs);
        QVERIFY(outcome.apiError);
    }

    // Lines are written 300 ms apart. Each event must be in hand while the responder still has the
    // answer open, and arrivals must be at least 200 ms apart, so nothing is held back until the
    // body ends. The done line yields no event, hence three events.
    void eventsArriveAsTheyAreWritten()
    {
        m_responder->enqueue(streamOf({R"(data: {"delta":"one"})", R"(data: {"delta":"two"})",
                                       R"(data: {"delta":"three"})", R"(data: {"done":true})"},
                                      300));
        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        QList<int> stillWriting;
        const Outcome outcome =
            QCoro::waitFor(consume(api().agentChat(sampleBody(), {}), [&](const Event &) {
                arrivals.append(clock.elapsed());
                stillWriting.append(m_responder->openAnswers());
            }));
        QCOMPARE(outcome.events.size(), 3);
        QVERIFY(outcome.error.isEmpty());
        // Each event is in hand while the answer is still being written, a pause apart.
        QCOMPARE(stillWriting, (QList<int>{1, 1, 1}));
        QVERIFY2(arrivals[1] - arrivals[0] >= 200, qPrintable(QString::number(arrivals[1])));
        QVERIFY(arrivals[2] - arrivals[1] >= 200);
    }

    void slowConsumerGetsTheTail_data()
    {
        QTest::addColumn<Response>("response");

        // The first piece ends inside a line; the rest comes while the consumer is away.
        const QList<TestResponder::Piece> pieces{{"data: {\"delta\":\"a\"}\ndata: {\"del", 0},
                                                 {"ta\":\"b\"}\ndata: {\"delta\":\"c\"}\n", 30}};
        QTest::newRow("ends with a line break")
            << Response{200, {{"Content-Type", "text/event-stream"}}, {}, pieces, false, false};
        // Removing the last byte drops the final line break, so c must come from the rest left in
        // the buffer when the transfer ends.
        QList<TestResponder::Piece> unterminated = pieces;
        unterminated.last().data.chop(1);
        QTest::newRow("last line without line break") << Response{
            200, {{"Content-Type", "text/event-stream"}}, {}, unterminated, false, false};
        // Adds done and a late delta after c; done must end the stream with only a, b and c.
        QList<TestResponder::Piece> done = pieces;
        done.append({"data: {\"done\":true}\ndata: {\"delta\":\"late\"}\n", 0});
        QTest::newRow("done in the tail")
            << Response{200, {{"Content-Type", "text/event-stream"}}, {}, done, false, false};
    }

    // The consumer sleeps 200 ms after each event, far longer than the 30 ms gap, so the tail and
    // the end of the transfer both arrive while it holds only a.
    void slowConsumerGetsTheTail()
    {
        QFETCH(Response, response);
        m_responder->enqueue(response);
        const Outcome outcome = QCoro::waitFor(
            consumeSlowly(api().agentChat(sampleBody(), {}), std::chrono::milliseconds(200)));
        QCOMPARE(outcome.events, (QList<Event>{Event::delta(u"a"_qs), Event::delta(u"b"_qs),
                                               Event::delta(u"c"_qs)}));
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    }

    void redirects_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("to another origin") << false;
        QTest::newRow("within the origin") << true;
    }

    // The device token goes only to the service's own origin: a turn redirected elsewhere fails
    // before anything is sent there.
    void redirects()
    {
        QFETCH(bool, sameOrigin);
        TestResponder elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress(u"127.0.0.2"_qs)));
        TestResponder &target = sameOrigin ? *m_responder : elsewhere;
        const QByteArray location = target.url(u"/v1/agent/chat2"_qs).toEncoded();
        // A 307 keeps the POST method and body, so the redirected request is the same turn.
        m_responder->enqueue(Response{307, {{"Location", location}}, {}, {}, false, false});
        target.enqueue(streamOf({R"(data: {"delta":"hi","done":true})"}));

        const SlateboxAPI api(m_responder->url(), u"device-token-1"_qs);
        const Outcome outcome = QCoro::waitFor(consume(api.agentChat(sampleBody(), {})));
        if (sameOrigin) {
            QCOMPARE(outcome.events, QList<Event>{Event::delta(u"hi"_qs)});
            QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
            // Both the 307 request and the redirected one reach the same responder, and the last
            // one still carries the token.
            QCOMPARE(m_responder->requestCount(), 2);
            QCOMPARE(m_responder->requests().last().header("Authorization"),
                     QByteArray("Bearer device-token-1"));
        } else {
            QVERIFY(outcome.events.isEmpty());
            QVERIFY(outcome.transportError.has_value());
            // The error text must name the refused redirect target.
            QVERIFY2(outcome.error.contains(QString::fromLatin1(location)),
                     qPrintable(outcome.error));
            QCOMPARE(elsewhere.requestCount(), 0);
        }
    }

    void requestCarriesBodyAndHeaders()
    {
        m_responder->enqueue(streamOf({R"(data: {"done":true})"}));
        const AgentChatBody body = sampleBody();
        // The base URL has a path of its own; the request path must be appended to it, giving
        // /base/v1/agent/chat.
        SlateboxAPI api(m_responder->url(u"/base/"_qs), u"device-token-1"_qs);
        QCoro::waitFor(consume(api.agentChat(body, {})));

        QCOMPARE(m_responder->requestCount(), 1);
        const TestResponder::Request &request = m_responder->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path(), QByteArray("/base/v1/agent/chat"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer device-token-1"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), body.toJson());
        // Compact JSON, absent optionals left out.
        QVERIFY(!request.body.contains('\n'));
        QVERIFY(!request.body.contains("null"));
    }

    void signedOutSendsNoAuthorization()
    {
        m_responder->enqueue(streamOf({R"(data: {"done":true})"}));
        QCoro::waitFor(consume(api().agentChat(sampleBody(), {})));
        QCOMPARE(m_responder->requestCount(), 1);
        // api() has no token, so the request must carry no Authorization header at all.
        QVERIFY(!m_responder->requests().first().header("Authorization"));
    }

    void stopAbortsTheTransfer()
    {
        QList<QByteArray> lines;
        for (int i = 0; i < 30; ++i)
            lines.append(R"(data: {"delta":"x"})");
        m_responder->enqueue(streamOf(lines, 100));

        AgentChatHandle handle;
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome =
            QCoro::waitFor(consume(api().agentChat(sampleBody(), handle), [&](const Event &) {
                // Schedules the stop only while the handle is not yet stopped.
                if (!handle.isStopped())
                    QTimer::singleShot(50, [handle]() mutable { handle.stop(); });
            }));
        QCOMPARE(outcome.events.size(), 1);
        QCOMPARE(outcome.transportError, QNetworkReply::OperationCanceledError);
        QVERIFY(!outcome.apiError);
        // The responder finds the connection gone at its next write, long before its 3 s script.
        QTRY_COMPARE_WITH_TIMEOUT(m_responder->openAnswers(), 0, 1000);
        QVERIFY(clock.elapsed() < 1500);
    }

    // The first line holds a delta and a reasoning. Stopping inside onEvent after the delta must
    // keep the reasoning from that same line from being delivered.
    void stopFromTheConsumerBetweenEvents()
    {
        m_responder->enqueue(
            streamOf({R"(data: {"delta":"a","reasoning":"b"})", R"(data: {"delta":"c"})"}, 200));
        AgentChatHandle handle;
        const Outcome outcome = QCoro::waitFor(
            consume(api().agentChat(sampleBody(), handle), [&](const Event &) { handle.stop(); }));
        QCOMPARE(outcome.events, QList<Event>{Event::delta(u"a"_qs)});
        QCOMPARE(outcome.transportError, QNetworkReply::OperationCanceledError);
        // The responder must see its connection closed within a second.
        QTRY_COMPARE_WITH_TIMEOUT(m_responder->openAnswers(), 0, 1000);
    }

    void stopBeforeTheFirstAwait()
    {
        m_responder->enqueue(streamOf({R"(data: {"done":true})"}));
        AgentChatHandle handle;
        // The stream is created but not yet awaited. The zero request count below shows nothing is
        // sent once stop came first.
        auto stream = api().agentChat(sampleBody(), handle);
        handle.stop();
        const Outcome outcome = QCoro::waitFor(consume(std::move(stream)));
        QCOMPARE(outcome.transportError, QNetworkReply::OperationCanceledError);
        QCOMPARE(m_responder->requestCount(), 0);
    }

    void timeouts_data()
    {
        // Columns: idle limit, whole-turn limit and pause between lines, all in milliseconds, then
        // whether the turn must time out.
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<int>("turnMs");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<bool>("timesOut");

        // A 600 ms gap is longer than the 150 ms idle limit.
        QTest::newRow("idle exceeded") << 150 << 10000 << 600 << true;
        // 80 ms gaps stay under the 250 ms idle limit, and eight lines take far less than 10 s, so
        // all eight arrive.
        QTest::newRow("data keeps the idle wait alive") << 250 << 10000 << 80 << false;
        // Each gap is short, but eight lines at 80 ms take about 640 ms, more than the 300 ms turn
        // limit.
        QTest::newRow("whole turn exceeded") << 10000 << 300 << 80 << true;
    }

    void timeouts()
    {
        QFETCH(int, idleMs);
        QFETCH(int, turnMs);
        QFETCH(int, pauseMs);
        QFETCH(bool, timesOut);

        // The first value is the idle limit and the second is the whole-turn limit.
        StreamingNetwork::setTimeouts(
            {std::chrono::milliseconds(idleMs), std::chrono::milliseconds(turnMs)});
        QList<QByteArray> lines;
        for (int i = 0; i < 8; ++i)
            lines.append(R"(data: {"delta":"x"})");
        m_responder->enqueue(streamOf(lines, pauseMs));
        const Outcome outcome = QCoro::waitFor(consume(api().agentChat(sampleBody(), {})));
        if (timesOut) {
            QCOMPARE(outcome.transportError, QNetworkReply::TimeoutError);
            QVERIFY(outcome.events.size() < 8);
            // After a timeout the client must also close the connection, so the responder's answer
            // ends.
            QTRY_COMPARE_WITH_TIMEOUT(m_responder->openAnswers(), 0, 2000);
        } else {
            QCOMPARE(outcome.events.size(), 8);
            QVERIFY(outcome.error.isEmpty());
        }
    }

    void connectionRefusedIsATransportError()
    {
        const QUrl url = m_responder->url();
        // Destroying the responder frees its port, so the connection is refused. The refusal must
        // be a TransportError, not an APIError.
        m_responder.reset();
        const Outcome outcome =
            QCoro::waitFor(consume(SlateboxAPI(url, std::nullopt).agentChat(sampleBody(), {})));
        QCOMPARE(outcome.transportError, QNetworkReply::ConnectionRefusedError);
        QVERIFY(!outcome.apiError);
        m_responder = std::make_unique<TestResponder>();
    }

    void title_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<QString>("error");

        // A string title is returned as is.
        QTest::newRow("title") << Response::json(200, R"({"title":"Harbour at dawn"})")
                               << std::optional<QString>(u"Harbour at dawn"_qs) << QString();
        // A missing or null title means no title, without an error.
        QTest::newRow("empty object")
            << Response::json(200, "{}") << std::optional<QString>() << QString();
        QTest::newRow("null title")
            << Response::json(200, R"({"title":null})") << std::optional<QString>() << QString();
        // Only 200 is accepted: 201 is an APIError even with a valid body.
        QTest::newRow("201 fails the check")
            << Response::json(201, R"({"title":"x"})") << std::optional<QString>() << u"api"_qs;
        // A body that is not JSON, or a title that is not a string, is a DecodingError.
        QTest::newRow("not JSON") << Response::json(200, "<html>") << std::optional<QString>()
                                  << u"decoding"_qs;
        QTest::newRow("title not a string")
            << Response::json(200, R"({"title":3})") << std::optional<QString>() << u"decoding"_qs;
    }

    void title()
    {
        QFETCH(Response, response);
        QFETCH(std::optional<QString>, title);
        QFETCH(QString, error);

        m_responder->enqueue(response);
        const QList<AgentChatBody::Message> messages = sampleBody().messages;
        const auto [answer, failure] = QCoro::waitFor(titleOutcome(api(), messages));
        QCOMPARE(failure, error);
        QCOMPARE(answer, title);
        // The request must go to /v1/agent/title and carry only messages, each serialized with the
        // message's toJson.
        const TestResponder::Request &request = m_responder->requests().first();
        QCOMPARE(request.path(), QByteArray("/v1/agent/title"));
        const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(sent.keys(), QStringList{u"messages"_qs});
        QCOMPARE(sent.value(u"messages").toArray().first().toObject(), messages.first().toJson());
    }

private:
    // Signed out: this client sends no token.
    SlateboxAPI api() const { return SlateboxAPI(m_responder->url(), std::nullopt); }

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TestResponder> m_responder;
};

QTEST_GUILESS_MAIN(TestAgentChatStream)
#include "tst_AgentChatStream.moc"
