/*
 * Exercises SlateboxAPI in two ways: directly on its URL, request and check methods, and end to
 * end against local TestResponder servers. The tests cover which base URL is chosen from the
 * apiBaseURL setting and the override environment variable, how paths are encoded onto it, and
 * when the bearer token is attached. They also cover how a status and body become success or an
 * APIError, and how transport failures, redirects, cut or stalled bodies and oversized answers end
 * a call. The tests share process-wide state: the setting, which init clears before each test, and
 * the SharedNetwork manager, transfer timeout and response limit. Tests that change one of the
 * SharedNetwork values put it back before asserting.
 */
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "TaskOutcome.h"
#include "core/base/APIError.h"
#include "core/base/InputLimits.h"
#include "core/base/UserFacingError.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/service/APIEnvironment.h"
#include "core/service/SharedNetwork.h"
#include "core/service/SlateboxAPI.h"
#include "core/service/TransportError.h"
#include "support/TestResponder.h"

namespace {

using Response = TestResponder::Response;

// How a call ended, with what a transport failure said about itself.
struct Ending {
    // "ok", "TransportError" or "other"; message is empty for "ok".
    QString outcome;
    QString message;
    // Filled only for a TransportError, so comparing it also checks that no other kind of failure
    // occurred.
    std::optional<QNetworkReply::NetworkError> transportError;
};

// TransportError is tried first, so a transport failure keeps its network error code even if it
// would also match the UserFacingError clause. Any other exception leaves the coroutine.
QCoro::Task<Ending> endingOf(QCoro::Task<QList<Namespace>> task)
{
    // Stays "ok" unless the awaited task throws one of the two caught types.
    Ending ending{u"ok"_qs, {}, {}};
    try {
        co_await std::move(task);
    } catch (const TransportError &error) {
        ending = Ending{u"TransportError"_qs, error.message(), error.code()};
    } catch (const UserFacingError &error) {
        ending = Ending{u"other"_qs, error.message(), {}};
    }
    co_return ending;
}

// Takes the API by value, so the coroutine frame owns its own copy across the suspension at the
// await.
QCoro::Task<void> getAndCheck(SlateboxAPI api, QString path, QList<int> allow)
{
    const APIResponse response = co_await api.get(path);
    // Throws when the status is not in allow; TaskOutcome turns that into the "APIError: ..."
    // string compared in check.
    api.check(response, allow);
}

} // namespace

class tst_SlateboxAPI : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so a base URL set by one test never reaches the next.
    void init() { QSettings().remove(u"apiBaseURL"_qs); }

    void baseURLSetting_data();
    void baseURLSetting();
    // Installed once for the whole run, so token saves and deletes in currentCapturesToken go to
    // an in-memory store.
    void initTestCase() { KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>()); }
    void currentReadsSetting();
    void environmentOverridesSetting();
    void currentCapturesToken();
    void urlComposition_data();
    void urlComposition();
    void authorization_data();
    void authorization();
    void headersOnTheWire();
    void check_data();
    void check();
    void nonHttpAnswer();
    void transportFailure();
    void postBodies();
    void deleteCarriesNoBody();
    void tokenWithheldFromPlainHttpRemote();
    void redirects_data();
    void redirects();
    void failuresAfterTheStatus_data();
    void failuresAfterTheStatus();
    void oversizedAnswer_data();
    void oversizedAnswer();
};

void tst_SlateboxAPI::baseURLSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QUrl>("expected");
    // Every unusable setting below maps to the default environment's URL, not to an error.
    const QUrl fallback = APIEnvironment::buildDefault().baseURL;
    QTest::newRow("empty") << QString() << fallback;
    QTest::newRow("blank") << u"   "_qs << fallback;
    QTest::newRow("not a url") << u"not a url"_qs << fallback;
    QTest::newRow("relative") << u"api/v1"_qs << fallback;
    QTest::newRow("no host") << u"http://"_qs << fallback;
    // A usable setting is kept exactly, including a port or a path.
    QTest::newRow("origin") << u"http://127.0.0.1:8787"_qs << QUrl(u"http://127.0.0.1:8787"_qs);
    QTest::newRow("with path") << u"https://example.test/api"_qs
                               << QUrl(u"https://example.test/api"_qs);
}

void tst_SlateboxAPI::baseURLSetting()
{
    QFETCH(QString, setting);
    QFETCH(QUrl, expected);
    QCOMPARE(APIEnvironment::fromSetting(setting).baseURL, expected);
}

void tst_SlateboxAPI::currentReadsSetting()
{
    const QUrl fallback = APIEnvironment::buildDefault().baseURL;
    // The default is https with an empty path, so request paths go straight onto the origin.
    QCOMPARE(fallback.scheme(), u"https"_qs);
    QVERIFY(fallback.path().isEmpty());
    QCOMPARE(SlateboxAPI::current().baseURL(), fallback);
    QSettings().setValue(u"apiBaseURL"_qs, u"http://localhost:9/api"_qs);
    QCOMPARE(SlateboxAPI::current().baseURL(), QUrl(u"http://localhost:9/api"_qs));
    // An empty string falls back to the default, just as a removed key does.
    QSettings().setValue(u"apiBaseURL"_qs, u""_qs);
    QCOMPARE(SlateboxAPI::current().baseURL(), fallback);
}

// A run pointed at a local service by its environment ignores the user's setting; an unusable
// override falls back to the default origin, not to the setting.
void tst_SlateboxAPI::environmentOverridesSetting()
{
    const QByteArray variable(APIEnvironment::overrideVariable);
    // The setting is given a distinct port first, so each comparison shows whether the variable or
    // the setting won.
    QSettings().setValue(u"apiBaseURL"_qs, u"http://127.0.0.1:8/"_qs);
    qputenv(variable, "http://127.0.0.1:9/api");
    QCOMPARE(APIEnvironment::configured().baseURL, QUrl(u"http://127.0.0.1:9/api"_qs));
    qputenv(variable, "not a url");
    // An unusable override does not fall through to the setting; it falls back to the built-in
    // default.
    QCOMPARE(APIEnvironment::configured().baseURL, APIEnvironment::buildDefault().baseURL);
    qputenv(variable, "");
    // An empty variable counts as unset, so the setting applies again.
    QCOMPARE(APIEnvironment::configured().baseURL, QUrl(u"http://127.0.0.1:8/"_qs));
    qunsetenv(variable);
    QCOMPARE(APIEnvironment::configured().baseURL, QUrl(u"http://127.0.0.1:8/"_qs));
}

void tst_SlateboxAPI::currentCapturesToken()
{
    // Nothing has been saved to the memory store yet, so current() carries no token.
    QVERIFY(!SlateboxAPI::current().bearerToken());
    // Saved against the configured base URL, which is the URL current() reads; the value made next
    // picks it up.
    KeychainStore::saveDeviceToken(u"tok-1"_qs, APIEnvironment::configured().baseURL);
    const SlateboxAPI signedIn = SlateboxAPI::current();
    KeychainStore::deleteDeviceToken();
    // A value made before the sign-out keeps the token it was made with.
    QCOMPARE(signedIn.bearerToken(), std::optional<QString>(u"tok-1"_qs));
    // A fresh value made after the delete sees no token.
    QVERIFY(!SlateboxAPI::current().bearerToken());
}

void tst_SlateboxAPI::urlComposition_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("origin") << u"https://api.test"_qs << u"v1/me"_qs
                            << QByteArray("https://api.test/v1/me");
    // A trailing slash on the base does not produce a doubled slash.
    QTest::newRow("origin slash") << u"https://api.test/"_qs << u"v1/me"_qs
                                  << QByteArray("https://api.test/v1/me");
    // A base path is kept and the request path is appended under it, with or without a trailing
    // slash.
    QTest::newRow("base path") << u"https://api.test/api"_qs << u"v1/me"_qs
                               << QByteArray("https://api.test/api/v1/me");
    QTest::newRow("base path slash")
        << u"https://api.test/api/"_qs << u"v1/me"_qs << QByteArray("https://api.test/api/v1/me");
    // The path is taken as literal text: "?" and "#" become %3F and %23, so they stay in the path
    // instead of starting a query or a fragment.
    QTest::newRow("space and query mark")
        << u"https://api.test"_qs << u"v1/renders/a b?c#d"_qs
        << QByteArray("https://api.test/v1/renders/a%20b%3Fc%23d");
    // "%" is encoded as %25, so a path is never treated as already percent-encoded.
    QTest::newRow("percent stays literal") << u"https://api.test"_qs << u"v1/renders/50%"_qs
                                           << QByteArray("https://api.test/v1/renders/50%25");
    // Non-ASCII is written as UTF-8 bytes, for example "ø" as %C3%B8.
    QTest::newRow("non-ascii") << u"https://api.test"_qs << u"v1/projects/ørg/é"_qs
                               << QByteArray("https://api.test/v1/projects/%C3%B8rg/%C3%A9");
    // A colon inside a path piece stays literal.
    QTest::newRow("colon in piece") << u"https://api.test"_qs << u"v1/cas/sha256:ab"_qs
                                    << QByteArray("https://api.test/v1/cas/sha256:ab");
}

void tst_SlateboxAPI::urlComposition()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QByteArray, expected);
    // No token is given, since only the URL is compared.
    const SlateboxAPI api(QUrl(base), std::nullopt);
    // toEncoded gives the bytes that go on the wire, which is why the expected values are byte
    // arrays.
    QCOMPARE(api.url(path).toEncoded(), expected);
}

void tst_SlateboxAPI::authorization_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<QByteArray>("expected"); // empty: no header at all

    const std::optional<QString> token = u"tok-123"_qs;
    QTest::newRow("https") << u"https://api.test"_qs << token << QByteArray("Bearer tok-123");
    QTest::newRow("no token") << u"https://api.test"_qs << std::optional<QString>() << QByteArray();
    // On plain http the token is still sent to loopback: any 127.x.x.x address, ::1, and
    // "localhost" in any letter case.
    QTest::newRow("http loopback v4")
        << u"http://127.0.0.1:8787"_qs << token << QByteArray("Bearer tok-123");
    QTest::newRow("http loopback range")
        << u"http://127.4.5.6"_qs << token << QByteArray("Bearer tok-123");
    QTest::newRow("http loopback v6")
        << u"http://[::1]:8787"_qs << token << QByteArray("Bearer tok-123");
    QTest::newRow("http localhost")
        << u"http://LocalHost:8787"_qs << token << QByteArray("Bearer tok-123");
    // It is withheld from every other plain-http host, including private LAN addresses and names
    // that only begin with "localhost", and from non-http schemes.
    QTest::newRow("http remote") << u"http://api.test"_qs << token << QByteArray();
    QTest::newRow("http private address") << u"http://192.168.1.2"_qs << token << QByteArray();
    QTest::newRow("http localhost lookalike")
        << u"http://localhost.evil.test"_qs << token << QByteArray();
    QTest::newRow("ftp") << u"ftp://api.test"_qs << token << QByteArray();
}

void tst_SlateboxAPI::authorization()
{
    QFETCH(QString, base);
    QFETCH(std::optional<QString>, token);
    QFETCH(QByteArray, expected);
    const SlateboxAPI api(QUrl(base), token);
    const QNetworkRequest request = api.request(u"v1/me"_qs);
    // hasRawHeader separates a missing header from an empty one, so the "no header at all" rows
    // are really checked.
    QCOMPARE(request.hasRawHeader("Authorization"), !expected.isEmpty());
    QCOMPARE(request.rawHeader("Authorization"), expected);
    // Every request gets a 60000 ms transfer timeout, whatever the base or token.
    QCOMPARE(request.transferTimeout(), 60000);
}

void tst_SlateboxAPI::headersOnTheWire()
{
    TestResponder responder;
    QVERIFY(responder.listen());
    // Two answers are queued, one for each call below, and served in order.
    responder.enqueue(TestResponder::Response::json(200, "{}"));
    responder.enqueue(TestResponder::Response::json(200, "{}"));

    QCoro::waitFor(SlateboxAPI(responder.url(), std::nullopt).get(u"v1/me"_qs));
    QCoro::waitFor(SlateboxAPI(responder.url(), u"tok"_qs).post(u"v1/x"_qs, QJsonObject{}));

    QCOMPARE(responder.requestCount(), 2);
    const auto &signedOut = responder.requests().at(0);
    QCOMPARE(signedOut.method, QByteArray("GET"));
    QCOMPARE(signedOut.target, QByteArray("/v1/me"));
    // A signed-out GET sends neither Authorization nor Content-Type.
    QVERIFY(!signedOut.header("Authorization"));
    QVERIFY(!signedOut.header("Content-Type"));
    const auto &signedIn = responder.requests().at(1);
    QCOMPARE(signedIn.method, QByteArray("POST"));
    QCOMPARE(signedIn.header("Authorization").value_or(""), QByteArray("Bearer tok"));
    // A POST of an empty object goes out as the two bytes "{}" with a JSON content type.
    QCOMPARE(signedIn.header("Content-Type").value_or(""), QByteArray("application/json"));
    QCOMPARE(signedIn.body, QByteArray("{}"));
}

void tst_SlateboxAPI::check_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("allow");
    QTest::addColumn<QString>("expected");

    const QList<int> ok{200};
    QTest::newRow("accepted") << 200 << QByteArray("{}") << ok << u"ok"_qs;
    // On an allowed status the body is not inspected, so HTML passes.
    QTest::newRow("accepted non-json") << 200 << QByteArray("<html>") << ok << u"ok"_qs;
    // A string "error" field in a top-level object becomes the message.
    QTest::newRow("error text") << 404 << QByteArray("{\"error\":\"no such project\"}") << ok
                                << u"APIError: no such project"_qs;
    // The error text is neither trimmed nor altered: surrounding spaces and the newline survive,
    // and other fields are ignored.
    QTest::newRow("error text kept exactly")
        << 400 << QByteArray("{\"error\":\"  Two\\nlines  \",\"other\":1}") << ok
        << u"APIError:   Two\nlines  "_qs;
    // Any body without a string "error" in a top-level object (HTML, empty, cut-off JSON, null, a
    // number, an array) yields "API request failed (status)".
    QTest::newRow("html") << 500 << QByteArray("<html>oops</html>") << ok
                          << u"APIError: API request failed (500)"_qs;
    QTest::newRow("empty") << 502 << QByteArray() << ok << u"APIError: API request failed (502)"_qs;
    QTest::newRow("malformed json")
        << 400 << QByteArray("{\"error\":") << ok << u"APIError: API request failed (400)"_qs;
    QTest::newRow("null error") << 403 << QByteArray("{\"error\":null}") << ok
                                << u"APIError: API request failed (403)"_qs;
    QTest::newRow("no error key") << 409 << QByteArray("{\"message\":\"x\"}") << ok
                                  << u"APIError: API request failed (409)"_qs;
    QTest::newRow("error not a string")
        << 400 << QByteArray("{\"error\":42}") << ok << u"APIError: API request failed (400)"_qs;
    QTest::newRow("json array") << 400 << QByteArray("[\"error\"]") << ok
                                << u"APIError: API request failed (400)"_qs;
    // The allow list is matched exactly: a 200 is refused when only 201 is allowed.
    QTest::newRow("other 2xx refused")
        << 200 << QByteArray("{}") << QList<int>{201} << u"APIError: API request failed (200)"_qs;
    QTest::newRow("one of two") << 201 << QByteArray("{}") << QList<int>{200, 201} << u"ok"_qs;
    // A 302 that reaches check is refused like any other status outside the list.
    QTest::newRow("redirect refused")
        << 302 << QByteArray() << ok << u"APIError: API request failed (302)"_qs;
}

void tst_SlateboxAPI::check()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, allow);
    QFETCH(QString, expected);

    TestResponder responder;
    QVERIFY(responder.listen());
    responder.enqueue(TestResponder::Response::json(status, body));
    const SlateboxAPI api(responder.url(), std::nullopt);
    // waitOutcome gives "ok" or the failure's kind and message, in the form of the expected
    // column.
    QCOMPARE(TaskOutcome::waitOutcome(getAndCheck(api, u"v1/x"_qs, allow)), expected);
}

void tst_SlateboxAPI::nonHttpAnswer()
{
    const SlateboxAPI api(QUrl(u"https://api.test/base"_qs), std::nullopt);
    // Only the body is filled in; with no status set, check reports an unexpected response and
    // names the base URL.
    APIResponse notHttp;
    notHttp.body = "{}";
    try {
        api.check(notHttp, {200});
        QFAIL("a non-HTTP answer passed the check");
    } catch (const APIError &error) {
        QCOMPARE(error.message(), u"unexpected response from https://api.test/base"_qs);
    }
}

void tst_SlateboxAPI::transportFailure()
{
    TestResponder responder;
    QVERIFY(responder.listen());
    // Every attempt is dropped: the network layer retries a GET on a closed connection once.
    responder.setHandler([](const auto &) { return TestResponder::Response::dropped(); });
    const SlateboxAPI api(responder.url(), std::nullopt);
    // The drop happens before any status, so the call ends as a TransportError rather than an
    // APIError.
    QCOMPARE(TaskOutcome::waitOutcome(api.get(u"v1/me"_qs)), u"TransportError"_qs);
}

void tst_SlateboxAPI::postBodies()
{
    TestResponder responder;
    QVERIFY(responder.listen());
    responder.enqueue(TestResponder::Response::json(200, "{}"));
    const SlateboxAPI api(responder.url(), std::nullopt);
    QCoro::waitFor(
        api.post(u"v1/x"_qs, QMap<QString, QString>{{u"b"_qs, u"2"_qs}, {u"a"_qs, u"é \"q\""_qs}}));
    QCOMPARE(responder.requests().at(0).body, QByteArray("{\"a\":\"é \\\"q\\\"\",\"b\":\"2\"}"));
}

void tst_SlateboxAPI::deleteCarriesNoBody()
{
    TestResponder responder;
    QVERIFY(responder.listen());
    responder.enqueue(TestResponder::Response::json(200, "{}"));
    const SlateboxAPI api(responder.url(), u"tok"_qs);
    // The space in the path reaches the server as %20.
    QCoro::waitFor(api.deleteResource(u"v1/projects/demo/my show"_qs));
    const auto &request = responder.requests().at(0);
    QCOMPARE(request.method, QByteArray("DELETE"));
    QCOMPARE(request.target, QByteArray("/v1/projects/demo/my%20show"));
    QVERIFY(request.body.isEmpty());
    // DELETE sends no body and no Content-Type, but still sends the token.
    QVERIFY(!request.header("Content-Type"));
    QCOMPARE(request.header("Authorization").value_or(""), QByteArray("Bearer tok"));
}

void tst_SlateboxAPI::tokenWithheldFromPlainHttpRemote()
{
    // A remote plain-http host, reached through a proxy on loopback so nothing leaves the
    // machine: the request goes out without the token and the refusal comes back as usual.
    TestResponder proxy;
    QVERIFY(proxy.listen());
    proxy.enqueue(TestResponder::Response::json(401, "{\"error\":\"Sign in first.\"}"));
    // The shared manager is swapped for one using the loopback proxy, so the API's request goes to
    // the proxy responder.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_qs, proxy.port()));
    SharedNetwork::setManager(&manager);
    const SlateboxAPI api(QUrl(u"http://api.example.test/base"_qs), u"secret-token"_qs);
    const QString outcome = TaskOutcome::waitOutcome(getAndCheck(api, u"v1/me"_qs, {200}));
    // Reset before any assertion, so a failing compare cannot leave the shared manager pointing at
    // this local manager after it is destroyed.
    SharedNetwork::setManager(nullptr);

    // The 401's error text comes back as an ordinary APIError.
    QCOMPARE(outcome, u"APIError: Sign in first."_qs);
    QCOMPARE(proxy.requestCount(), 1);
    // Through an HTTP proxy the target is the absolute URL, which shows the remote host the
    // request was meant for.
    QCOMPARE(proxy.requests().first().target, QByteArray("http://api.example.test/base/v1/me"));
    QVERIFY(!proxy.requests().first().header("Authorization"));
}

void tst_SlateboxAPI::redirects_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("followed");
    QTest::newRow("another host") << u"another host"_qs << false;
    QTest::newRow("another port") << u"another port"_qs << false;
    QTest::newRow("another scheme") << u"another scheme"_qs << false;
    QTest::newRow("same origin") << u"same origin"_qs << true;
    QTest::newRow("same origin, relative") << u"relative"_qs << true;
}

// The device token goes only to the origin it was meant for: a redirect elsewhere fails the
// call before anything is sent there; one within the origin is followed.
void tst_SlateboxAPI::redirects()
{
    QFETCH(QString, target);
    QFETCH(bool, followed);

    TestResponder origin;
    TestResponder anotherHost;
    TestResponder anotherPort;
    QVERIFY(origin.listen());
    // A second loopback address, so this counts as another host on the same machine.
    QVERIFY(anotherHost.listen(QHostAddress(u"127.0.0.2"_qs)));
    // Same address as the origin but a different port.
    QVERIFY(anotherPort.listen());
    QByteArray location;
    if (target == u"another host")
        location = anotherHost.url(u"/v1/orgs"_qs).toEncoded();
    else if (target == u"another port")
        location = anotherPort.url(u"/v1/orgs"_qs).toEncoded();
    else if (target == u"another scheme")
        location = "https://127.0.0.1:" + QByteArray::number(origin.port()) + "/v1/orgs";
    else if (target == u"same origin")
        location = origin.url(u"/v2/orgs"_qs).toEncoded();
    else
        location = "/v2/orgs";
    const QByteArray orgs = R"({"orgs":[{"slug":"demo","personal":true}]})";
    // The origin's first answer is a 302 to the chosen location.
    origin.enqueue(Response{302, {{"Location", location}}, {}, {}, false, false});
    // Every responder also has a 200 queued, so a followed redirect would succeed anywhere, and
    // the request counts show where it went.
    for (TestResponder *responder : {&origin, &anotherHost, &anotherPort})
        responder->enqueue(Response::json(200, orgs));

    const SlateboxAPI api(origin.url(), u"secret-token"_qs);
    const Ending ending = QCoro::waitFor(endingOf(api.listOrgs()));

    QCOMPARE(anotherHost.requestCount(), 0);
    QCOMPARE(anotherPort.requestCount(), 0);
    if (followed) {
        QCOMPARE(ending.outcome, u"ok"_qs);
        // Two requests reached the origin: the one redirected and the one that followed it.
        QCOMPARE(origin.requestCount(), 2);
        QCOMPARE(origin.requests().last().target, QByteArray("/v2/orgs"));
        // The token is sent again on the followed request within the same origin.
        QCOMPARE(origin.requests().last().header("Authorization"),
                 QByteArray("Bearer secret-token"));
    } else {
        QCOMPARE(ending.outcome, u"TransportError"_qs);
        // The failure message names the refused location.
        QVERIFY2(ending.message.contains(QString::fromLatin1(location)),
                 qPrintable(ending.message));
        QCOMPARE(origin.requestCount(), 1);
    }
}

void tst_SlateboxAPI::failuresAfterTheStatus_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<QString>("message"); // empty: Qt's own text, whatever it is

    // The headers promise 200 bytes, but only a fragment of JSON is sent before the answer ends.
    const QList<QPair<QByteArray, QByteArray>> promisesMore{{"Content-Type", "application/json"},
                                                            {"Content-Length", "200"}};
    QTest::newRow("body cut short")
        << Response{200, promisesMore, {}, {{R"({"orgs":[)", 0}}, false, false}
        << QNetworkReply::RemoteHostClosedError << QString();
    QTest::newRow("body cut short by a reset")
        << Response{200, promisesMore, {}, {{R"({"orgs":[)", 0}}, true, false}
        << QNetworkReply::RemoteHostClosedError << QString();
    // The only body piece is held back 3000 ms, well past the 300 ms timeout set in the test.
    QTest::newRow("body stalls") << Response{200,   {{"Content-Type", "application/json"}},
                                             {},    {{"{}", 3000}},
                                             false, false}
                                 << QNetworkReply::TimeoutError << u"Operation timed out"_qs;
}

// A failure after the status line is still a transport failure, not an answer to decode.
void tst_SlateboxAPI::failuresAfterTheStatus()
{
    QFETCH(Response, response);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(QString, message);

    TestResponder responder;
    QVERIFY(responder.listen());
    responder.enqueue(response);
    // Shortened so the stall row times out in 300 ms. It is restored before the assertions, so a
    // failing compare cannot leave later tests with the short timeout.
    SharedNetwork::setTransferTimeout(std::chrono::milliseconds(300));
    const Ending ending =
        QCoro::waitFor(endingOf(SlateboxAPI(responder.url(), std::nullopt).listOrgs()));
    SharedNetwork::setTransferTimeout(SharedNetwork::defaultTransferTimeout);

    QCOMPARE(ending.outcome, u"TransportError"_qs);
    // Both cut-short rows end with RemoteHostClosedError, and the stall ends with TimeoutError.
    QCOMPARE(ending.transportError, error);
    if (message.isEmpty())
        QVERIFY(!ending.message.isEmpty());
    else
        QCOMPARE(ending.message, message);
}

void tst_SlateboxAPI::oversizedAnswer_data()
{
    QTest::addColumn<Response>("response");

    // The promise alone is refused: the rest of the answer would come only after seconds.
    QTest::newRow("Content-Length over the limit") << Response{
        200,   {{"Content-Type", "application/json"}, {"Content-Length", "10737418240"}},
        {},    {{R"({"orgs":[)", 0}, {"]}", 3000}},
        false, false};
    // No length given: the bytes are counted as they arrive. The JSON is valid and would decode.
    QList<TestResponder::Piece> pieces{{R"({"orgs":[)", 0}};
    // 32 pieces of 64 KiB make 2 MiB of spaces, 5 ms apart, so the 1 MiB limit is crossed after
    // the 16th piece.
    for (int i = 0; i < 32; ++i)
        pieces.append({QByteArray(64 * 1024, ' '), 5});
    pieces.append({"]}", 0});
    QTest::newRow("body over the limit")
        << Response{200, {{"Content-Type", "application/json"}}, {}, pieces, false, false};
}

// An answer longer than the limit ends the call with a message instead of being held whole.
void tst_SlateboxAPI::oversizedAnswer()
{
    QFETCH(Response, response);

    TestResponder responder;
    QVERIFY(responder.listen());
    responder.enqueue(response);
    // 1024 * 1024 bytes, which the message reports as "1 MB". It is restored before the
    // assertions, for the same reason as the timeout above.
    SharedNetwork::setResponseLimit(1024 * 1024);
    QElapsedTimer clock;
    clock.start();
    const QString outcome =
        QCoro::waitFor(TaskOutcome::outcome(SlateboxAPI(responder.url(), std::nullopt).listOrgs()));
    const qint64 elapsed = clock.elapsed();
    SharedNetwork::setResponseLimit(InputLimits::serviceResponseBytes);

    QCOMPARE(outcome, u"APIError: the service's answer is over 1 MB"_qs);
    // Under 2000 ms shows that the Content-Length row ended on the header and did not wait for the
    // 3000 ms tail.
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
}

QTEST_GUILESS_MAIN(tst_SlateboxAPI)
#include "tst_SlateboxAPI.moc"
