// GitClient over HTTP against the reference service: a project's repository
// cloned, committed, pushed, tagged and fast-forwarded with the device token
// from the keychain; a refused token tried once; the token withheld from a
// plain-http remote host and from wherever a redirect leads outside the
// remote's own origin.
#include <functional>

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <QCoro/QCoroTask>

#include "GitFixture.h"
#include "GitOutcome.h"
#include "core/base/GitError.h"
#include "core/git/GitClient.h"
#include "core/git/GitSocketStream.h"
#include "core/git/GitTasks.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "support/ServerProcess.h"
#include "support/TestResponder.h"

namespace {

// This text is registered as alice's token when the server starts, and init saves it in the
// keychain before every test. firstCredentialedRequest looks for it both as raw text and in Basic
// form.
const QString token = u"alice-git-token-1"_qs;
using GitFixture::failureOf;
using GitFixture::mainRefspec;

// What a git host that wants credentials answers.
TestResponder::Response basicChallenge()
{
    // A 401 with a Basic challenge asks for credentials. Any server built on it therefore tests
    // whether the client would answer with the token.
    TestResponder::Response response;
    response.status = 401;
    response.headers = {{"WWW-Authenticate", "Basic realm=\"git\""}};
    return response;
}

TestResponder::Response redirectTo(const QString &location)
{
    // A 302 whose Location header is the given URL in UTF-8.
    TestResponder::Response response;
    response.status = 302;
    response.headers = {{"Location", location.toUtf8()}};
    return response;
}

// The first request `responder` saw that carried credentials or the token, or
// an empty text.
QByteArray firstCredentialedRequest(const TestResponder &responder)
{
    // Target, body and every header are joined into one text so that the token is found wherever
    // it appears. The result starts with the method, so a failing check prints the offending
    // request in full.
    for (const TestResponder::Request &request : responder.requests()) {
        QByteArray all = request.target + '\n' + request.body;
        for (const auto &[name, value] : request.headers) {
            all += '\n' + name + ": " + value;
        }
        // Any Authorization header counts, even one without the token. The base64 of
        // "token:<token>" catches the Basic form the client would send.
        if (request.header("Authorization") || all.contains(token.toUtf8()) ||
            all.contains(QByteArray("token:" + token.toUtf8()).toBase64())) {
            return request.method + ' ' + all;
        }
    }
    return {};
}

} // namespace

class tst_GitClientIntegration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cloneCommitPushTagAndFastForward();
    void hostNamesAndUnreachableRemotes();
    void rejectedRefUpdateFailsThePush();
    void refusedTokenIsTriedOnce();
    void missingTokenSendsNothing_data();
    void missingTokenSendsNothing();
    void plainHttpRemoteHostNeverGetsTheToken();
    void redirectToAnotherOriginNeverGetsTheToken_data();
    void redirectToAnotherOriginNeverGetsTheToken();
    void redirectWithinTheOriginKeepsTheToken();

private:
    // Creates <alice>/<slug> through the API and returns its clone URL.
    QString createProject(const QString &slug);
    QJsonObject challengeCounts();
    QJsonObject request(const QByteArray &verb, const QString &path, const QJsonObject &body);
    QString path(const QString &name) const { return m_dir->path() + u'/' + name; }
    // Runs "clone", "fetch" or "push" against `url` and returns the outcome and
    // the message prefix the operation's errors carry.
    QPair<QString, QString> runRemoteOperation(const QString &operation, const QString &url);

    QTemporaryDir m_emptyConfig;
    ServerProcess m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_GitClientIntegration::initTestCase()
{
    // Git configuration is isolated and a fallback identity is set so that commits work without
    // user settings. The in-memory store keeps every keychain read and write inside this process.
    QVERIFY(m_emptyConfig.isValid());
    GitFixture::isolateConfiguration(m_emptyConfig.path());
    GitClient::setFallbackIdentity(u"Alice"_qs, u"alice@x.test"_qs);
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    // The server is started with alice mapped to the token, so only that exact token is accepted.
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token, u"--test-hooks"_qs}),
             qPrintable(m_server.errorString()));
}

void tst_GitClientIntegration::init()
{
    // The token is saved again before each test because some tests replace or delete it. Each test
    // also gets a fresh directory, so paths such as a, b and c start out empty.
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QJsonObject tst_GitClientIntegration::request(const QByteArray &verb, const QString &path,
                                              const QJsonObject &body)
{
    // The path is resolved against the server's base URL.
    QNetworkRequest request(m_server.baseUrl().resolved(QUrl(path)));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The request is blocking: it is sent with the bearer token, and a local event loop runs until
    // finished fires. An empty body sends no payload. Unparseable replies give an empty object, so
    // createProject then returns an empty URL.
    std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(
        request, verb, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson()));
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

QString tst_GitClientIntegration::createProject(const QString &slug)
{
    // The project is created under org alice. Only the "cloneUrl" field of the reply is used.
    const QJsonObject created = request("POST", u"/v1/projects"_qs,
                                        QJsonObject{{u"org"_qs, u"alice"_qs},
                                                    {u"slug"_qs, slug},
                                                    {u"title"_qs, QString(u"Project "_qs + slug)},
                                                    {u"type"_qs, u"film"_qs}});
    return created.value(u"cloneUrl"_qs).toString();
}

QJsonObject tst_GitClientIntegration::challengeCounts()
{
    // Tests read its "refused" field. They pass different fallbacks before and after (-100 and
    // -200), so a missing field makes the comparison fail instead of passing as equal.
    return request("GET", u"/v1/test/git-challenges"_qs, {});
}

void tst_GitClientIntegration::cloneCommitPushTagAndFastForward()
{
    const QString url = createProject(u"pilot"_qs);
    // The server gives a plain-http loopback URL. The token is sent over plain http only to this
    // computer, so the clone is authenticated.
    QVERIFY2(url.startsWith(u"http://127.0.0.1:"_qs), qPrintable(url));
    const QString a = path(u"a"_qs);
    GitClient::clone(url, a);
    QCOMPARE(GitFixture::headName(a), u"refs/heads/main"_qs);
    QVERIFY(QFile::exists(a + u"/slatebox.yaml"_qs));
    // A fresh clone has no changed or untracked paths.
    QCOMPARE(GitClient::statusPaths(a), QSet<QString>());

    QVERIFY(GitFixture::writeFile(a, u"notes/idea.md"_qs, "A storm.\n"));
    // An untracked new file shows up in statusPaths before it is added.
    QCOMPARE(GitClient::statusPaths(a), QSet<QString>{u"notes/idea.md"_qs});
    GitClient::addAll(a);
    GitClient::commit(u"Save"_qs, a);
    GitClient::push(mainRefspec, a);
    GitClient::createTag(u"ship/feature-1"_qs, a);
    // The tag is pushed with an explicit refspec, separately from the branch.
    GitClient::push(u"refs/tags/ship/feature-1:refs/tags/ship/feature-1"_qs, a);

    const QString b = path(u"b"_qs);
    GitClient::clone(url, b);
    // A second clone sees a's pushed commit and tag, which proves both pushes reached the service.
    QCOMPARE(GitClient::headCommit(b), GitClient::headCommit(a));
    QCOMPARE(GitClient::tags(u"ship/*"_qs, b), QStringList{u"ship/feature-1"_qs});
    QCOMPARE(GitClient::show(u"HEAD:notes/idea.md"_qs, b), u"A storm.\n"_qs);

    QVERIFY(GitFixture::writeFile(b, u"notes/idea.md"_qs, "A storm at sea.\n"));
    GitClient::addAll(b);
    GitClient::commit(u"From b"_qs, b);
    GitClient::push(mainRefspec, b);
    // The call returns true when it moves a onto b's commit and false on the next call, when
    // nothing is left to take.
    QCOMPARE(GitClient::fastForwardFromOrigin(a), true);
    QCOMPARE(GitClient::headCommit(a), GitClient::headCommit(b));
    QCOMPARE(GitFixture::readFile(a + u"/notes/idea.md"_qs), QByteArray("A storm at sea.\n"));
    QCOMPARE(GitClient::fastForwardFromOrigin(a), false);
}

// Connections go through the client's own socket stream: a host name resolves
// to each of its addresses in turn (localhost may be ::1 first, where the
// server does not listen), and a remote that cannot be reached fails with the
// address in the message.
void tst_GitClientIntegration::hostNamesAndUnreachableRemotes()
{
    const QString url = createProject(u"by-name"_qs);
    QString byName = url;
    // The server listens only on 127.0.0.1. If localhost resolves to ::1 first, the client must go
    // on to the next address.
    byName.replace(u"//127.0.0.1:"_qs, u"//localhost:"_qs);
    // Another host name is another origin: the token goes there only when issued there.
    KeychainStore::saveDeviceToken(token, QUrl(byName));
    GitClient::clone(byName, path(u"a"_qs));
    QVERIFY(QFile::exists(path(u"a/slatebox.yaml"_qs)));

    QTcpServer closed;
    // Listening on port 0 and then closing leaves a port that nothing listens on, so the
    // connection is refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const QString unreachable = u"http://127.0.0.1:"_qs + QString::number(port) + u"/x.git"_qs;
    const QString message = failureOf([&] { GitClient::clone(unreachable, path(u"b"_qs)); });
    // The failure names both the URL and the address that could not be reached.
    QVERIFY2(message.startsWith(u"git clone "_qs + unreachable +
                                u": failed to connect to 127.0.0.1: "_qs),
             qPrintable(message));
}

// A ref the service's hook declines comes back as a failed push, not as a
// silent success.
void tst_GitClientIntegration::rejectedRefUpdateFailsThePush()
{
    const QString url = createProject(u"hooked"_qs);
    const QString hook = m_server.dataDir() + u"/git/alice/hooked.git/hooks/update"_qs;
    // The update hook exits 1 for any ref under refs/tags/blocked, so the service declines only
    // those refs.
    QVERIFY(GitFixture::writeFile(m_server.dataDir(), u"git/alice/hooked.git/hooks/update"_qs,
                                  "#!/bin/sh\ncase \"$1\" in refs/tags/blocked*) exit 1;; esac\n"));
    // Git runs the hook only if it is executable.
    QVERIFY(QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString a = path(u"a"_qs);
    GitClient::clone(url, a);
    GitClient::createTag(u"blocked-1"_qs, a);
    const QString message =
        failureOf([&] { GitClient::push(u"refs/tags/blocked-1:refs/tags/blocked-1"_qs, a); });
    // The exact message includes the refspec, the rejected ref and the reason the service gave.
    QCOMPARE(message, u"git push refs/tags/blocked-1:refs/tags/blocked-1: "
                      u"refs/tags/blocked-1 was rejected: hook declined"_qs);
    GitClient::createTag(u"fine-1"_qs, a);
    // A tag outside the blocked pattern still pushes, so the refusal is per ref and the clone is
    // still usable.
    GitClient::push(u"refs/tags/fine-1:refs/tags/fine-1"_qs, a);
}

// The service refuses the token: the client offers it once, then gives up with
// its own text.
void tst_GitClientIntegration::refusedTokenIsTriedOnce()
{
    const QString url = createProject(u"refused"_qs);
    const QString a = path(u"a"_qs);
    // The clone and commit are done with the valid token. The keychain is then switched to a token
    // the server does not know, so every operation below is refused.
    GitClient::clone(url, a);
    QVERIFY(GitFixture::writeFile(a, u"x.md"_qs, "x\n"));
    GitClient::addAll(a);
    GitClient::commit(u"x"_qs, a);
    KeychainStore::saveDeviceToken(u"not-a-known-token"_qs, m_server.baseUrl());

    // Each entry is a name for failure output, the message prefix that operation uses, and the
    // call itself.
    const QList<std::tuple<const char *, QString, std::function<void()>>> operations{
        {"push", u"git push HEAD:refs/heads/main: "_qs, [&] { GitClient::push(mainRefspec, a); }},
        {"fetch", u"git fetch origin: "_qs, [&] { GitClient::fastForwardFromOrigin(a); }},
        {"clone", u"git clone "_qs + url + u": "_qs, [&] { GitClient::clone(url, path(u"c"_qs)); }},
    };
    for (const auto &[name, prefix, operation] : operations) {
        // The server counts refused challenges. Reading it around each operation checks that the
        // client offered the bad token exactly once and did not retry.
        const qint64 before = challengeCounts().value(u"refused"_qs).toInteger(-100);
        const QString message = failureOf(operation);
        const qint64 after = challengeCounts().value(u"refused"_qs).toInteger(-200);
        QVERIFY2(message == prefix + u"the device token was refused"_qs,
                 qPrintable(QString::fromLatin1(name) + u": "_qs + message));
        QVERIFY2(after - before == 1, qPrintable(QString::fromLatin1(name) + u": "_qs +
                                                 QString::number(after - before)));
    }
    // The refused clone left no repository behind in c.
    QVERIFY(!QFile::exists(path(u"c"_qs) + u"/.git"_qs));
}

void tst_GitClientIntegration::missingTokenSendsNothing_data()
{
    QTest::addColumn<QString>("slug");
    // A non-empty issuer saves the token for that origin instead of the server's.
    QTest::addColumn<QString>("issuer"); // empty: no token at all
    QTest::newRow("signed out") << u"signed-out"_qs << QString();
    // Signed in with another service: this one is signed out, and its remote gets nothing.
    QTest::newRow("token of another service") << u"elsewhere"_qs << u"http://127.0.0.1:1"_qs;
}

void tst_GitClientIntegration::missingTokenSendsNothing()
{
    QFETCH(QString, slug);
    QFETCH(QString, issuer);
    const QString url = createProject(slug);
    // With no issuer the token is deleted outright. Otherwise it is saved for a different origin,
    // port 1, so the server's origin still has no token.
    if (issuer.isEmpty())
        KeychainStore::deleteDeviceToken();
    else
        KeychainStore::saveDeviceToken(token, QUrl(issuer));
    const qint64 before = challengeCounts().value(u"refused"_qs).toInteger(-100);
    const QString message = failureOf([&] { GitClient::clone(url, path(u"a"_qs)); });
    // The client fails before offering anything, with its own sign-in message.
    QCOMPARE(message, u"git clone "_qs + url + u": no device token: sign in first"_qs);
    // The refused count is unchanged, so no token was presented.
    QCOMPARE(challengeCounts().value(u"refused"_qs).toInteger(-200), before);
}

// A remote reached over plain http on a host other than this machine never sees
// the token, even though it asks for credentials. The documentation address
// stands for that host; the socket stream takes its connections to a loopback
// listener, so nothing leaves this machine.
void tst_GitClientIntegration::plainHttpRemoteHostNeverGetsTheToken()
{
    TestResponder server;
    QVERIFY(server.listen());
    // The responder challenges every request, so it would receive credentials if the client were
    // willing to send them.
    server.setHandler([](const TestResponder::Request &) { return basicChallenge(); });
    const QString host = u"192.0.2.1"_qs;
    GitSocketStream::setAddressOverride(host.toStdString(), "127.0.0.1");
    // The guard clears the override when the test returns, including early returns from a failed
    // QVERIFY, so later tests resolve normally.
    const auto restore =
        qScopeGuard([&] { GitSocketStream::setAddressOverride(host.toStdString(), {}); });
    const QString url =
        u"http://"_qs + host + u':' + QString::number(server.port()) + u"/git/alice/x.git"_qs;

    // The clone runs as a task and waits here for it. outcome turns the task's result into the
    // message text compared below.
    const QString message = QCoro::waitFor(outcome(GitTasks::clone(url, path(u"a"_qs))));
    QCOMPARE(message, u"git clone "_qs + url +
                          u": the device token is sent only over https or to this computer"_qs);
    // The client did contact the server, so the missing credentials below mean something.
    QVERIFY(server.requestCount() > 0);
    // The Host header keeps the remote's name and port, so the server was treated as the remote
    // host, not as this computer. value_or makes a missing header fail the comparison.
    QCOMPARE(server.requests().first().header("Host").value_or("none"),
             (host + u':' + QString::number(server.port())).toUtf8());
    QVERIFY2(firstCredentialedRequest(server).isEmpty(),
             firstCredentialedRequest(server).constData());
}

QPair<QString, QString> tst_GitClientIntegration::runRemoteOperation(const QString &operation,
                                                                     const QString &url)
{
    // A clone needs no local repository and writes into c.
    if (operation == u"clone"_qs) {
        return {QCoro::waitFor(outcome(GitTasks::clone(url, path(u"c"_qs)))),
                u"git clone "_qs + url + u": "_qs};
    }
    const QString local = path(u"local"_qs);
    // fetch and push need a local repository with one commit and origin set to url. If any step
    // fails, the returned text cannot equal prefix plus the expected message, so the comparison
    // fails.
    if (!GitFixture::init(local) || !GitFixture::writeFile(local, u"a.md"_qs, "a\n") ||
        GitFixture::commitAll(local, u"a"_qs, 1700000000, 0).isEmpty() ||
        !GitFixture::addOrigin(local, url)) {
        return {u"could not prepare the local repository"_qs, {}};
    }
    if (operation == u"fetch"_qs) {
        return {QCoro::waitFor(outcome(GitTasks::fastForwardFromOrigin(local))),
                u"git fetch origin: "_qs};
    }
    // Any operation other than clone or fetch is treated as a push of mainRefspec.
    return {QCoro::waitFor(outcome(GitTasks::push(mainRefspec, local))),
            u"git push "_qs + mainRefspec + u": "_qs};
}

void tst_GitClientIntegration::redirectToAnotherOriginNeverGetsTheToken_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("targetHost");
    QTest::addColumn<bool>("samePort");
    for (const QString &operation : {u"clone"_qs, u"fetch"_qs, u"push"_qs}) {
        const QByteArray name = operation.toUtf8();
        QTest::newRow(QByteArray(name + " to another host, same port").constData())
            << operation << u"127.0.0.2"_qs << true;
        QTest::newRow(QByteArray(name + " to another host and port").constData())
            << operation << u"127.0.0.2"_qs << false;
        QTest::newRow(QByteArray(name + " to another port").constData())
            << operation << u"127.0.0.1"_qs << false;
    }
}

// The remote answers its first request with a redirect; wherever that leads
// outside its own origin gets no token, though it asks for credentials.
void tst_GitClientIntegration::redirectToAnotherOriginNeverGetsTheToken()
{
    QFETCH(QString, operation);
    QFETCH(QString, targetHost);
    QFETCH(bool, samePort);
    TestResponder remote;
    QVERIFY(remote.listen());
    TestResponder elsewhere;
    // When samePort is set, elsewhere binds the remote's port on the other address. Otherwise port
    // 0 gives any free port.
    QVERIFY(elsewhere.listen(QHostAddress(targetHost), samePort ? remote.port() : 0));
    elsewhere.setHandler([](const TestResponder::Request &) { return basicChallenge(); });
    const QString target = elsewhere.url(u"/git/alice/moved.git"_qs).toString();
    // Each request is redirected to target, keeping the part of its path from "/info/refs" onwards
    // and its query. For example, /git/alice/x.git/info/refs?service=git-upload-pack goes to
    // target + /info/refs?service=git-upload-pack.
    remote.setHandler([&](const TestResponder::Request &request) {
        const QByteArray path = request.path();
        const QByteArray service = path.mid(path.lastIndexOf("/info/refs"));
        return redirectTo(target + QString::fromUtf8(service + '?' + request.query()));
    });

    const QString url = remote.url(u"/git/alice/x.git"_qs).toString();
    const auto [message, prefix] = runRemoteOperation(operation, url);
    // elsewhere was actually reached, so the client followed the redirect and the check below
    // tests real requests.
    QVERIFY(elsewhere.requestCount() > 0);
    QVERIFY2(firstCredentialedRequest(elsewhere).isEmpty(),
             firstCredentialedRequest(elsewhere).constData());
    // The remote itself never challenges, and it must get no credentials either.
    QVERIFY2(firstCredentialedRequest(remote).isEmpty(),
             firstCredentialedRequest(remote).constData());
    // The message names the redirect target and the reason the token was withheld.
    QCOMPARE(message, prefix + u"the remote redirected to "_qs + target +
                          u"; the device token goes only to the remote's own origin"_qs);
}

// A redirect to another path of the same origin is no reason to withhold the
// token.
void tst_GitClientIntegration::redirectWithinTheOriginKeepsTheToken()
{
    TestResponder remote;
    QVERIFY(remote.listen());
    const QString moved = remote.url(u"/git/alice/moved.git"_qs).toString();
    // Requests under the old path are redirected to moved.git on the same origin. Everything else,
    // including the moved path, is challenged.
    remote.setHandler([&](const TestResponder::Request &request) {
        if (!request.path().startsWith("/git/alice/old.git/")) {
            return basicChallenge();
        }
        return redirectTo(moved + u"/info/refs?"_qs + QString::fromUtf8(request.query()));
    });

    const QString url = remote.url(u"/git/alice/old.git"_qs).toString();
    // The token is saved for the responder's own origin, so the client treats it as the issuing
    // service.
    KeychainStore::saveDeviceToken(token, remote.url()); // it stands for the issuing service
    const QString message = QCoro::waitFor(outcome(GitTasks::clone(url, path(u"a"_qs))));
    // The responder never accepts credentials, so the clone ends as a refused token after one
    // offer.
    QCOMPARE(message, u"git clone "_qs + url + u": the device token was refused"_qs);
    QList<QByteArray> offered;
    // Every Authorization header the responder saw is collected, with the request path it came on.
    for (const TestResponder::Request &request : remote.requests()) {
        if (const auto authorization = request.header("Authorization")) {
            offered.append(request.path() + ' ' + *authorization);
        }
    }
    // There is exactly one offer: Basic with user "token" and the token as password, sent to the
    // moved path after the same-origin redirect and never to the old path.
    QCOMPARE(offered, QList<QByteArray>{"/git/alice/moved.git/info/refs Basic " +
                                        QByteArray("token:" + token.toUtf8()).toBase64()});
}

QTEST_GUILESS_MAIN(tst_GitClientIntegration)
#include "tst_GitClientIntegration.moc"
