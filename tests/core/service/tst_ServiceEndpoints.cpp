/*
 * Checks each SlateboxAPI endpoint against one table of HTTP method, target, accepted statuses and
 * a well-formed answer. call() runs an endpoint by name with fixed arguments and turns how it
 * ended into a string through TaskOutcome::outcome, such as "ok", "APIError: …" or
 * "DecodingError", so data-driven rows can compare a single string. Each test starts a
 * TestResponder and queues or sets its answers. It then inspects the requests the responder
 * recorded: method, target, body and Authorization header. init clears CasUrlCache before each
 * test.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "TaskOutcome.h"
#include "core/service/CasUrlCache.h"
#include "core/service/SlateboxAPI.h"
#include "support/TestResponder.h"

namespace {

// This take has no outputCas, so endpoints that return it make no content-address lookup.
const QByteArray takeJson =
    R"({"id":"r1","shotId":"sc01-sh01","inputHash":"h","status":"rendering","createdAt":"t"})";
const QByteArray projectJson = R"({"id":"1","org":"demo","slug":"pilot","type":"series",)"
                               R"("title":"Pilot","cloneUrl":"http://x/git/demo/pilot.git"})";

// Calls the endpoint named `name` with fixed arguments and reports how it ended.
QCoro::Task<QString> call(SlateboxAPI api, QString name)
{
    using TaskOutcome::outcome;
    if (name == u"listOrgs")
        co_return co_await outcome(api.listOrgs());
    if (name == u"listProjects")
        co_return co_await outcome(api.listProjects());
    if (name == u"createProject")
        co_return co_await outcome(
            api.createProject(u"demo"_qs, u"pilot"_qs, u"Pilot"_qs, ProjectType::Series));
    if (name == u"deleteProject")
        co_return co_await outcome(api.deleteProject(u"demo"_qs, u"my show"_qs));
    if (name == u"agentModels")
        co_return co_await outcome(api.agentModels());
    if (name == u"lookupTakes")
        co_return co_await outcome(api.lookupTakes(u"scenes: []\n"_qs, u"sc01-sh01"_qs));
    if (name == u"createRender")
        co_return co_await outcome(api.createRender(RenderBody{}));
    if (name == u"render")
        co_return co_await outcome(api.render(u"r 1?"_qs));
    if (name == u"cutDryRun")
        co_return co_await outcome(api.cutDryRun(u"scenes: []\n"_qs, std::nullopt));
    if (name == u"createShip")
        co_return co_await outcome(api.createShip(ShipBody{}));
    if (name == u"appUpdate")
        co_return co_await outcome(api.appUpdate(u"linux"_qs, u"0.1.0"_qs));
    // A name missing from this chain yields text that matches no expected outcome.
    co_return u"unknown endpoint"_qs;
}

// One endpoint's expectations: target is the exact percent-encoded path and query seen on the
// wire, and accepted lists the statuses that count as success.
struct Endpoint {
    QString name;
    QByteArray method;
    QByteArray target;
    QList<int> accepted;
    QByteArray goodBody;
};

QList<Endpoint> endpoints()
{
    // The targets follow from the arguments in call(): "my show" and "r 1?" travel as "my%20show"
    // and "r%201%3F", and appUpdate sends platform and version as query items.
    return {
        {u"listOrgs"_qs,
         "GET",
         "/v1/orgs",
         {200},
         R"({"orgs":[{"slug":"demo","personal":true,"name":"Demo"}]})"},
        {u"listProjects"_qs, "GET", "/v1/projects", {200}, "{\"projects\":[" + projectJson + "]}"},
        {u"createProject"_qs, "POST", "/v1/projects", {200, 201}, projectJson},
        {u"deleteProject"_qs, "DELETE", "/v1/projects/demo/my%20show", {200}, "not even json"},
        {u"agentModels"_qs,
         "GET",
         "/v1/agent/models",
         {200},
         R"({"models":[{"id":"m","provider":"p","label":"M","detail":"d","context":1000}]})"},
        {u"lookupTakes"_qs,
         "POST",
         "/v1/renders/lookup",
         {200},
         "{\"inputHash\":\"h\",\"takes\":[" + takeJson + "]}"},
        {u"createRender"_qs, "POST", "/v1/renders", {202}, "{\"take\":" + takeJson + "}"},
        {u"render"_qs, "GET", "/v1/renders/r%201%3F", {200}, "{\"take\":" + takeJson + "}"},
        {u"cutDryRun"_qs,
         "POST",
         "/v1/cutgraph/dry-run",
         {200},
         R"({"nodeCount":4,"resolution":"720p","dirtyNodeIds":["a"],"dirtyCount":1,)"
         R"("estimatedCostUsd":0.05})"},
        {u"createShip"_qs,
         "POST",
         "/v1/ships",
         {201},
         R"({"ship":{"id":"1","deliverable":"d","commit":"c","tag":"ship/d","createdAt":"t"}})"},
        {u"appUpdate"_qs,
         "GET",
         "/v1/app/update?platform=linux&version=0.1.0",
         {200, 204},
         R"({"version":"0.2.0","url":"http://127.0.0.1:9/slatebox-0.2.0.tar.gz","notes":"n"})"},
    };
}

} // namespace

class tst_ServiceEndpoints : public QObject {
    Q_OBJECT
private slots:
    void init() { CasUrlCache::clear(); }

    void acceptedStatuses_data();
    void acceptedStatuses();
    void requestBodies();
    void wrongShapedAnswers_data();
    void wrongShapedAnswers();
    void modelEntryErrorNamesItsKey();
};

void tst_ServiceEndpoints::acceptedStatuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("expected");

    // Every accepted status succeeds; every neighbouring 2xx fails even with a good body; an
    // accepted status with a body that does not decode fails with the decoder's error.
    for (const Endpoint &endpoint : endpoints()) {
        // For listOrgs, which accepts only 200, this yields "ok" for 200 and "APIError: API
        // request failed (201)" and so on for 201, 202 and 204, each with its good body.
        for (const int status : {200, 201, 202, 204}) {
            const bool accepted = endpoint.accepted.contains(status);
            QTest::addRow("%s %d", qPrintable(endpoint.name), status)
                << endpoint.name << status << endpoint.goodBody << endpoint.method
                << endpoint.target
                << (accepted
                        ? u"ok"_qs
                        : u"APIError: API request failed ("_qs + QString::number(status) + u')');
        }
        // deleteProject's good body is not even JSON, so no body can make it fail decoding; only
        // the other endpoints get an undecodable row.
        if (endpoint.name != u"deleteProject") {
            // {"x":1} is valid JSON that lacks every expected key, sent with the first accepted
            // status.
            QTest::addRow("%s undecodable", qPrintable(endpoint.name))
                << endpoint.name << endpoint.accepted.first() << QByteArray(R"({"x":1})")
                << endpoint.method << endpoint.target << u"DecodingError"_qs;
        }
        // A refusal carrying an "error" text surfaces that text as the APIError message in place
        // of the generic status message.
        QTest::addRow("%s refused with text", qPrintable(endpoint.name))
            << endpoint.name << 409 << QByteArray(R"({"error":"Already there."})")
            << endpoint.method << endpoint.target << u"APIError: Already there."_qs;
    }
}

void tst_ServiceEndpoints::acceptedStatuses()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QString, expected);

    TestResponder responder;
    QVERIFY(responder.listen());
    responder.enqueue(TestResponder::Response::json(status, body));
    const SlateboxAPI api(responder.url(), u"tok"_qs);
    QCOMPARE(QCoro::waitFor(call(api, name)), expected);
    QCOMPARE(responder.requestCount(), 1); // takes without content addresses fetch nothing
    const auto &request = responder.requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    // value_or("") turns a missing header into an empty value that fails the comparison.
    QCOMPARE(request.header("Authorization").value_or(""), QByteArray("Bearer tok"));
}

void tst_ServiceEndpoints::requestBodies()
{
    TestResponder responder;
    QVERIFY(responder.listen());
    // Every request is refused with 500, since only the bodies sent matter here.
    responder.setHandler([](const auto &) { return TestResponder::Response::json(500, ""); });
    // With no token, no request may carry Authorization; the loop at the end checks this.
    const SlateboxAPI api(responder.url(), std::nullopt);
    for (const QString &name : {u"createProject"_qs, u"lookupTakes"_qs, u"cutDryRun"_qs,
                                u"createShip"_qs, u"listOrgs"_qs})
        QCoro::waitFor(call(api, name));
    // A second dry run with a lock, to set against the lockless one above.
    QCoro::waitFor(TaskOutcome::outcome(api.cutDryRun(u"s"_qs, u"pins: {}\n"_qs)));

    const auto &requests = responder.requests();
    QCOMPARE(requests.size(), 6);
    // Bodies are compact JSON with their keys in sorted order.
    QCOMPARE(requests.at(0).body,
             QByteArray(R"({"org":"demo","slug":"pilot","title":"Pilot","type":"series"})"));
    QCOMPARE(requests.at(1).body, QByteArray(R"({"shotId":"sc01-sh01","shots":"scenes: []\n"})"));
    // The absent lock is left out of the body entirely.
    QCOMPARE(requests.at(2).body, QByteArray(R"({"shots":"scenes: []\n"})"));
    QCOMPARE(requests.at(3).body,
             QByteArray(R"({"commit":"","deliverable":"","org":"","slug":"","tag":""})"));
    // The listOrgs GET sends neither a body nor a Content-Type.
    QVERIFY(requests.at(4).body.isEmpty());
    QVERIFY(!requests.at(4).header("Content-Type"));
    QCOMPARE(requests.at(5).body, QByteArray(R"({"lock":"pins: {}\n","shots":"s"})"));
    for (const auto &request : requests)
        QVERIFY(!request.header("Authorization"));
}

void tst_ServiceEndpoints::wrongShapedAnswers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("body");
    // Each body below is answered with its endpoint's first accepted status, so only its shape can
    // make the call fail.
    QTest::newRow("orgs not an array") << u"listOrgs"_qs << QByteArray(R"({"orgs":{}})");
    QTest::newRow("org entry not an object") << u"listOrgs"_qs << QByteArray(R"({"orgs":[1]})");
    QTest::newRow("projects missing") << u"listProjects"_qs << QByteArray("{}");
    QTest::newRow("model without label")
        << u"agentModels"_qs
        << QByteArray(R"({"models":[{"id":"m","provider":"p","detail":"d"}]})");
    QTest::newRow("lookup without hash") << u"lookupTakes"_qs << QByteArray(R"({"takes":[]})");
    // render expects the take wrapped under "take"; a bare take must be refused even though its
    // fields are valid.
    QTest::newRow("take bare, not wrapped") << u"render"_qs << takeJson;
    QTest::newRow("ship bare, not wrapped")
        << u"createShip"_qs
        << QByteArray(R"({"id":"1","deliverable":"d","commit":"c","tag":"t","createdAt":"t"})");
    // A body that is not JSON at all must end as DecodingError too.
    QTest::newRow("dry run html") << u"cutDryRun"_qs << QByteArray("<html></html>");
    QTest::newRow("update without notes")
        << u"appUpdate"_qs << QByteArray(R"({"version":"0.2.0","url":"http://127.0.0.1:9/a"})");
    // The update link must be absolute; a relative one is refused.
    QTest::newRow("update with a relative url")
        << u"appUpdate"_qs << QByteArray(R"({"version":"0.2.0","url":"a.tar.gz","notes":"n"})");
}

void tst_ServiceEndpoints::wrongShapedAnswers()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, body);
    TestResponder responder;
    QVERIFY(responder.listen());
    const QList<Endpoint> all = endpoints();
    // The row's name is looked up in the table to learn which status counts as success.
    const auto endpoint =
        std::find_if(all.cbegin(), all.cend(), [&](const Endpoint &e) { return e.name == name; });
    responder.enqueue(TestResponder::Response::json(endpoint->accepted.first(), body));
    QCOMPARE(QCoro::waitFor(call(SlateboxAPI(responder.url(), std::nullopt), name)),
             u"DecodingError"_qs);
}

void tst_ServiceEndpoints::modelEntryErrorNamesItsKey()
{
    TestResponder responder;
    QVERIFY(responder.listen());
    // The only model entry carries nothing but its id.
    responder.enqueue(TestResponder::Response::json(200, R"({"models":[{"id":"m"}]})"));
    const auto message = [](SlateboxAPI api) -> QCoro::Task<QString> {
        try {
            co_await api.agentModels();
        } catch (const DecodingError &error) {
            co_return error.message();
        }
        // An empty string when nothing is thrown makes a decoder that accepts the entry fail the
        // comparison.
        co_return QString();
    };
    // The message names the "models" key instead of the missing field.
    QCOMPARE(QCoro::waitFor(message(SlateboxAPI(responder.url(), std::nullopt))),
             u"The answer's \"models\" holds an entry that is not a model."_qs);
}

QTEST_GUILESS_MAIN(tst_ServiceEndpoints)
#include "tst_ServiceEndpoints.moc"
