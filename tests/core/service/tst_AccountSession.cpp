/*
 * Tests AccountSession against a local TestResponder and an in-memory secret store. Each test gets
 * a fresh store installed in KeychainStore and an apiBaseURL setting aimed at the responder, so
 * every service call reaches canned answers queued with `enqueue`. Sessions are built with a
 * callback that records the URLs they would open in a browser, so the login URL can be checked and
 * its challenge matched against the verifier later posted in the code exchange. The tests cover
 * the property notifications, keychain loading and caching, the PKCE-style verifier and challenge,
 * deep-link callbacks, restoring the user and the git fallback identity, and sign-out.
 */
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include "core/git/GitClient.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/service/AccountSession.h"
#include "core/service/DeepLinkCenter.h"
#include "support/TestResponder.h"

namespace {

// The keychain account the device token is stored under; storedToken reads it straight from the
// store to check what the session actually wrote.
const QString tokenAccount = QStringLiteral("device-token");
// Stands for an absent errorMessage, so a column of strings can expect "no message" as well as a
// given text.
const QString noMessage = QStringLiteral("<none>");
// Accepts any non-empty error message, for failures whose wording the test does not pin down.
const QString anyMessage = QStringLiteral("<any>");

// The email is null, so a decoded user carries no email; "Mara Quinn" is the display name the
// tests later expect on the user and in the git fallback identity.
const QByteArray userJson = R"({"id":"u1","slug":"mara","email":null,"displayName":"Mara Quinn"})";

// Builds a successful exchange body; exchangeAnswer("tok-1") gives
// {"token":"tok-1","user":{...userJson...}}. The token is pasted in without escaping, so it must
// not contain quotes or backslashes.
QByteArray exchangeAnswer(const QByteArray &token)
{
    return R"({"token":")" + token + R"(","user":)" + userJson + "}";
}

QString messageOf(const AccountSession &session)
{
    return session.errorMessage().value_or(noMessage);
}

} // namespace

class tst_AccountSession : public QObject {
    Q_OBJECT

private:
    // Created anew in each init and shared with KeychainStore; tests both read it directly and
    // count its reads.
    std::shared_ptr<MemorySecretStore> m_store;
    std::unique_ptr<TestResponder> m_responder;
    // Every URL a session asked to open, in order; cleared in init so each test starts from zero.
    QList<QUrl> m_opened;

    std::unique_ptr<AccountSession> makeSession()
    {
        // The callback replaces the browser: signIn only appends its login URL here.
        return std::make_unique<AccountSession>([this](const QUrl &url) { m_opened.append(url); });
    }

    std::optional<QString> storedToken() const
    {
        // Reads the store directly rather than through KeychainStore, so a test sees what was
        // persisted and not a cached answer.
        const std::optional<QByteArray> data =
            m_store->read(KeychainStore::service(), tokenAccount);
        return data ? std::optional<QString>(QString::fromUtf8(*data)) : std::nullopt;
    }

    QJsonObject lastRequestBody() const
    {
        // Parses the body of the most recent request to the responder; call it only after at least
        // one request was recorded.
        return QJsonDocument::fromJson(m_responder->requests().last().body).object();
    }

private slots:
    void init()
    {
        // A new store per test keeps a token saved in one test from signing in the next.
        m_store = std::make_shared<MemorySecretStore>();
        KeychainStore::setSecretStore(m_store);
        m_responder = std::make_unique<TestResponder>();
        QVERIFY(m_responder->listen());
        // Points the session's service at this responder; cleanup removes the setting again.
        QSettings().setValue(QStringLiteral("apiBaseURL"), m_responder->url().toString());
        m_opened.clear();
    }

    void cleanup() { QSettings().remove(QStringLiteral("apiBaseURL")); }

    // Observable fields: an equal value notifies nobody, a new one notifies once.
    void propertiesNotifyOnlyOnChange_data()
    {
        // Names a QObject property of AccountSession; the test finds its notify signal through the
        // meta-object.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        const AccountUser user{"u1", "mara", std::nullopt, QStringLiteral("Mara")};
        // Wrapped in QVariant as the property's own std::optional type, so setProperty accepts it
        // and the final QCOMPARE compares like with like.
        QTest::newRow("user") << QByteArray("user")
                              << QVariant::fromValue(std::optional<AccountUser>(user));
        QTest::newRow("busy") << QByteArray("busy") << QVariant(true);
        QTest::newRow("errorMessage")
            << QByteArray("errorMessage")
            << QVariant::fromValue(std::optional<QString>(QStringLiteral("failed")));
        QTest::newRow("hasCredentials") << QByteArray("hasCredentials") << QVariant(true);
        QTest::newRow("credentialsKnown") << QByteArray("credentialsKnown") << QVariant(true);
    }

    // Writing the current value back must emit nothing, writing a new value exactly once, and
    // writing that value again nothing more; setProperty returning true also shows the property is
    // writable.
    void propertiesNotifyOnlyOnChange()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        const auto session = makeSession();
        const QMetaProperty meta =
            session->metaObject()->property(session->metaObject()->indexOfProperty(property));
        // Spies on whatever notify signal the meta-property declares, so one test body serves all
        // five properties.
        QSignalSpy spy(session.get(), meta.notifySignal());
        const QVariant initial = session->property(property);
        QVERIFY(session->setProperty(property, initial));
        QCOMPARE(spy.count(), 0);
        QVERIFY(session->setProperty(property, value));
        QCOMPARE(spy.count(), 1);
        QVERIFY(session->setProperty(property, value));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(session->property(property), value);
    }

    void startsFromTheKeychain()
    {
        // Before anything is saved a session starts signed out.
        QVERIFY(!makeSession()->hasCredentials());
        // The token is saved together with the responder's URL, the service the session is pointed
        // at, so a new session accepts it.
        KeychainStore::saveDeviceToken(QStringLiteral("stored"), m_responder->url());
        const auto session = makeSession();
        QVERIFY(session->hasCredentials());
        QVERIFY(!session->isBusy());
        QCOMPARE(session->user(), std::nullopt);
    }

    // A window's first frame does not wait for the keychain: a session reads it only when asked,
    // unless the answer is cached already, and says it is known only once the credentials are.
    void readsTheKeychainWhenAskedUnlessCached()
    {
        // Saving fills KeychainStore's cache; installing the same store again empties the cache so
        // the next lookup must go to the store.
        KeychainStore::saveDeviceToken(QStringLiteral("stored"), m_responder->url());
        KeychainStore::setSecretStore(m_store); // drops the cached answer
        const int readsBefore = m_store->readCount();
        const auto session = makeSession();
        // Constructing a session must not read the store: credentials are unknown and it reports
        // no credentials until loadCredentials runs.
        QVERIFY(!session->credentialsKnown());
        QVERIFY(!session->hasCredentials());
        QCOMPARE(m_store->readCount(), readsBefore);

        QStringList heard;
        connect(session.get(), &AccountSession::hasCredentialsChanged, this,
                [&] { heard.append(QStringLiteral("credentials")); });
        connect(session.get(), &AccountSession::credentialsKnownChanged, this, [&] {
            heard.append(session->hasCredentials() ? QStringLiteral("known, signed in")
                                                   : QStringLiteral("known, signed out"));
        });
        // The second call must change nothing: each signal is heard once, and
        // hasCredentialsChanged comes before credentialsKnownChanged, so a listener of the latter
        // already sees the final answer.
        session->loadCredentials();
        session->loadCredentials();
        QCOMPARE(heard,
                 QStringList({QStringLiteral("credentials"), QStringLiteral("known, signed in")}));
        const int readsAfter = m_store->readCount();
        QVERIFY(readsAfter > readsBefore);

        // Once the answer is cached a new session knows its credentials at construction without
        // reading the store again.
        const auto next = makeSession();
        QVERIFY(next->credentialsKnown());
        QVERIFY(next->hasCredentials());
        QCOMPARE(m_store->readCount(), readsAfter);
    }

    void verifierAndChallenge()
    {
        // The verifier is 43 characters of the URL-safe base64 alphabet, and two calls must
        // differ.
        const QString first = AccountSession::makeVerifier();
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(first).hasMatch());
        QVERIFY(first != AccountSession::makeVerifier());
        // The challenge is the lowercase hex SHA-256 digest of the verifier; the expected string
        // is the digest of "abc".
        QCOMPARE(
            AccountSession::challenge(QStringLiteral("abc")),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }

    void loginUrl_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sign-in") << QUrl("https://api.x.test") << false
                                 << "https://api.x.test/v1/auth/login?client=mac&challenge=c0ff";
        // The query keeps a fixed order: client, challenge, then screen_hint only when signing up.
        QTest::newRow("sign-up, hint last")
            << QUrl("https://api.x.test") << true
            << "https://api.x.test/v1/auth/login?client=mac&challenge=c0ff&screen_hint=sign-up";
        // The login path is appended to the base's own path rather than replacing it, so "/api"
        // survives.
        QTest::newRow("base with a path")
            << QUrl("https://x.test/api") << false
            << "https://x.test/api/v1/auth/login?client=mac&challenge=c0ff";
    }

    void loginUrl()
    {
        QFETCH(QUrl, base);
        QFETCH(bool, signUp);
        QFETCH(QString, expected);
        QCOMPARE(AccountSession::loginUrl(base, QStringLiteral("c0ff"), signUp).toString(),
                 expected);
    }

    void signInOpensTheBrowserOnce()
    {
        const auto session = makeSession();
        session->setProperty("errorMessage",
                             QVariant::fromValue(std::optional<QString>(QStringLiteral("old"))));
        // Starting a sign-in clears an earlier error and marks the session busy until the callback
        // is handled.
        session->signIn(false);
        QVERIFY(session->isBusy());
        QCOMPARE(session->errorMessage(), std::nullopt);
        session->signIn(true); // busy: no second verifier, no second window
        QCOMPARE(m_opened.size(), 1);
        const QUrl opened = m_opened.first();
        QCOMPARE(opened.path(), QStringLiteral("/v1/auth/login"));
        const QUrlQuery query(opened);
        // A plain sign-in carries exactly two query items with client first; the challenge must
        // look like a SHA-256 hex digest.
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItems().at(0).first, QStringLiteral("client"));
        const QString challenge = query.queryItemValue(QStringLiteral("challenge"));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(challenge).hasMatch());

        // The verifier sent with the code is the one the challenge was made from.
        m_responder->enqueue(TestResponder::Response::json(201, exchangeAnswer("tok")));
        // The responder answers this exchange with 201, the only status the session treats as
        // success.
        session->handleAuthCallback(QUrl(QStringLiteral("slatebox://auth?code=abc")));
        QTRY_VERIFY(!session->isBusy());
        const QString verifier = lastRequestBody().value(u"verifier").toString();
        QCOMPARE(verifier.size(), 43);
        QCOMPARE(AccountSession::challenge(verifier), challenge);
    }

    // One sign-in, then what the deep link and the service make of it.
    void callback_data()
    {
        // Whether signIn runs before the link arrives; without it the session has no verifier to
        // exchange.
        QTest::addColumn<bool>("signInFirst");
        QTest::addColumn<bool>("cancelFirst");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("status"); // 0: connection dropped
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("sentCode"); // empty: no exchange request
        QTest::addColumn<bool>("busyAfter");
        QTest::addColumn<QString>("message");
        // When non-empty, the token is expected both in the raw store and from KeychainStore, and
        // the session must have credentials and a user.
        QTest::addColumn<QString>("token"); // empty: nothing stored

        const QByteArray good = exchangeAnswer("tok-1");
        QTest::newRow("success") << true << false << "slatebox://auth?code=abc" << 201 << good
                                 << "abc" << false << noMessage << "tok-1";
        QTest::newRow("first of two codes")
            << true << false << "slatebox://auth?code=one&code=two" << 201 << good << "one" << false
            << noMessage << "tok-1";
        // Only %2B and %3D are decoded here, giving "a+b=".
        QTest::newRow("percent-encoded code")
            << true << false << "slatebox://auth?code=a%2Bb%3D" << 201 << good << "a+b=" << false
            << noMessage << "tok-1";
        // The code is read as the query's items give it: only percent-escapes are decoded; a "+"
        // is a plus sign, not a space.
        QTest::newRow("plus sign") << true << false << "slatebox://auth?code=a+b" << 201 << good
                                   << "a+b" << false << noMessage << "tok-1";
        // "+a%2B+" decodes to "+a++": the literal plus signs stay and %2B becomes a third.
        QTest::newRow("plus signs and an encoded plus")
            << true << false << "slatebox://auth?code=+a%2B+" << 201 << good << "+a++" << false
            << noMessage << "tok-1";
        QTest::newRow("encoded space") << true << false << "slatebox://auth?code=a%20b" << 201
                                       << good << "a b" << false << noMessage << "tok-1";
        // A link for another host is ignored: no request, and the sign-in is still waiting, so the
        // session stays busy.
        QTest::newRow("host is not auth") << true << false << "slatebox://open?code=abc" << 201
                                          << good << "" << true << noMessage << "";
        QTest::newRow("no host") << true << false << "slatebox:auth?code=abc" << 201 << good << ""
                                 << true << noMessage << "";
        // With no sign-in started the link is ignored and the session was never busy.
        QTest::newRow("no sign-in waiting") << false << false << "slatebox://auth?code=abc" << 201
                                            << good << "" << false << noMessage << "";
        QTest::newRow("cancelled first") << true << true << "slatebox://auth?code=abc" << 201
                                         << good << "" << false << noMessage << "";
        // A link for auth without a usable code ends the sign-in with an error instead of leaving
        // it busy.
        QTest::newRow("query without code")
            << true << false << "slatebox://auth?state=1" << 201 << good << "" << false
            << "login callback carried no code"
            << "";
        QTest::newRow("code without value")
            << true << false << "slatebox://auth?code" << 201 << good << "" << false
            << "login callback carried no code"
            << "";
        QTest::newRow("no query at all") << true << false << "slatebox://auth" << 201 << good << ""
                                         << false << "login callback carried no code"
                                         << "";
        // The service's own error text becomes the session's message.
        QTest::newRow("refused with a message")
            << true << false << "slatebox://auth?code=abc" << 400
            << QByteArray(R"({"error":"sign-in code expired"})") << "abc" << false
            << "sign-in code expired"
            << "";
        // Any status other than 201 fails, even 200 with a valid body, and the message names the
        // status.
        QTest::newRow("200 is not 201") << true << false << "slatebox://auth?code=abc" << 200
                                        << good << "abc" << false << "API request failed (200)"
                                        << "";
        QTest::newRow("answer missing the user")
            << true << false << "slatebox://auth?code=abc" << 201
            << QByteArray(R"({"token":"tok-1"})") << "abc" << false << anyMessage << "";
        // Status 0 selects a dropped connection instead of an HTTP answer.
        QTest::newRow("connection dropped") << true << false << "slatebox://auth?code=abc" << 0
                                            << QByteArray() << "abc" << false << anyMessage << "";
    }

    void callback()
    {
        QFETCH(bool, signInFirst);
        QFETCH(bool, cancelFirst);
        QFETCH(QString, link);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, sentCode);
        QFETCH(bool, busyAfter);
        QFETCH(QString, message);
        QFETCH(QString, token);

        // One answer is queued in every row; rows that expect no request check that it was never
        // taken.
        m_responder->enqueue(status == 0 ? TestResponder::Response::dropped()
                                         : TestResponder::Response::json(status, answer));
        const auto session = makeSession();
        if (signInFirst) {
            session->signIn(false);
        }
        if (cancelFirst) {
            session->cancelSignIn();
        }
        session->handleAuthCallback(QUrl(link));
        if (!sentCode.isEmpty()) {
            QTRY_VERIFY(!session->isBusy());
            QCOMPARE(lastRequestBody().value(u"code").toString(), sentCode);
            QCOMPARE(m_responder->requests().last().path(), QByteArray("/v1/auth/device/exchange"));
        } else {
            // Gives a wrongly sent request time to arrive before counting zero requests.
            QTest::qWait(50);
            QCOMPARE(m_responder->requestCount(), 0);
        }
        QCOMPARE(session->isBusy(), busyAfter);
        if (message == anyMessage) {
            QVERIFY(session->errorMessage().has_value());
            QVERIFY(!session->errorMessage()->isEmpty());
        } else {
            QCOMPARE(messageOf(*session), message);
        }
        QCOMPARE(storedToken().value_or(QString()), token);
        // Credentials and user follow the stored token: both appear only when an exchange
        // succeeded.
        QCOMPARE(session->hasCredentials(), !token.isEmpty());
        QCOMPARE(session->user().has_value(), !token.isEmpty());
        if (!token.isEmpty()) {
            QCOMPARE(session->user()->displayName, std::optional<QString>(u"Mara Quinn"_qs));
            QCOMPARE(KeychainStore::deviceToken(), std::optional<QString>(token));
        }
    }

    void secondCallbackIsIgnored()
    {
        // A second answer is queued so that a second exchange, if one were sent, would succeed and
        // show up as tok-2.
        m_responder->enqueue(TestResponder::Response::json(201, exchangeAnswer("tok-1")));
        m_responder->enqueue(TestResponder::Response::json(201, exchangeAnswer("tok-2")));
        const auto session = makeSession();
        session->signIn(false);
        session->handleAuthCallback(QUrl(QStringLiteral("slatebox://auth?code=first")));
        // Arrives while the first exchange is still in flight; the session has already used its
        // verifier and ignores it.
        session->handleAuthCallback(QUrl(QStringLiteral("slatebox://auth?code=second")));
        QTRY_VERIFY(!session->isBusy());
        QTest::qWait(50);
        QCOMPARE(m_responder->requestCount(), 1);
        QCOMPARE(storedToken(), std::optional<QString>(QStringLiteral("tok-1")));
    }

    void deepLinkNotificationReachesTheSession()
    {
        m_responder->enqueue(TestResponder::Response::json(201, exchangeAnswer("tok-dl")));
        const auto session = makeSession();
        session->signIn(false);
        // Posting to the shared DeepLinkCenter alone must start the exchange; the session never
        // gets handleAuthCallback directly.
        DeepLinkCenter::instance().post(QUrl(QStringLiteral("slatebox://auth?code=dl")));
        QTRY_VERIFY(!session->isBusy());
        QCOMPARE(storedToken(), std::optional<QString>(QStringLiteral("tok-dl")));
    }

    void restore_data()
    {
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("userKnown");
        // Without a saved token restore sends nothing; the queued answer stays unused.
        QTest::newRow("signed out: no request") << false << 200 << QByteArray() << false;
        QTest::newRow("me answers") << true << 200 << "{\"user\":" + userJson + "}" << true;
        // A refused token leaves the user unknown, yet the credentials stay and no error message
        // is set.
        QTest::newRow("token refused")
            << true << 401 << QByteArray(R"({"error":"bad token"})") << false;
        // A user whose id is a number and that lacks a slug does not decode, so the user stays
        // unknown.
        QTest::newRow("broken answer")
            << true << 200 << QByteArray(R"({"user":{"id":1}})") << false;
    }

    void restore()
    {
        QFETCH(bool, credentials);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, userKnown);
        if (credentials) {
            KeychainStore::saveDeviceToken(QStringLiteral("tok-r"), m_responder->url());
        }
        m_responder->enqueue(TestResponder::Response::json(status, answer));
        // A known starting identity, so the test can see whether restore replaced it.
        GitClient::setFallbackIdentity(QStringLiteral("before"), QStringLiteral("b@x.test"));
        const auto session = makeSession();
        QCoro::waitFor(session->restore());
        QCOMPARE(m_responder->requestCount(), credentials ? 1 : 0);
        if (credentials) {
            // The saved token is sent as a Bearer Authorization header.
            QCOMPARE(m_responder->requests().first().header("Authorization"),
                     std::optional<QByteArray>("Bearer tok-r"));
        }
        QCOMPARE(session->user().has_value(), userKnown);
        QCOMPARE(session->hasCredentials(), credentials);
        QCOMPARE(session->errorMessage(), std::nullopt);
        // Only a decoded user changes the git fallback identity, to its display name.
        QCOMPARE(GitClient::fallbackIdentity().name,
                 userKnown ? QStringLiteral("Mara Quinn") : QStringLiteral("before"));
    }

    void signOutForgetsTokenAndUser()
    {
        KeychainStore::saveDeviceToken(QStringLiteral("tok-s"), m_responder->url());
        m_responder->enqueue(TestResponder::Response::json(200, "{\"user\":" + userJson + "}"));
        const auto session = makeSession();
        QCoro::waitFor(session->restore());
        QVERIFY(session->user().has_value());
        // Signing out clears the session, the raw store and KeychainStore's answer, but leaves the
        // git fallback identity as restore set it.
        session->signOut();
        QCOMPARE(session->user(), std::nullopt);
        QVERIFY(!session->hasCredentials());
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(KeychainStore::deviceToken(), std::nullopt);
        QCOMPARE(GitClient::fallbackIdentity().name, QStringLiteral("Mara Quinn"));
    }

    void gitIdentity_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::newRow("name and e-mail")
            << QByteArray(R"({"id":"1","slug":"ada","email":"ada@x.test","displayName":"Ada L"})")
            << "Ada L"
            << "ada@x.test";
        // With no display name or email the slug serves as the name and as the local part of an
        // address at the service's domain.
        QTest::newRow("neither: the slug and the service's domain")
            << QByteArray(R"({"id":"1","slug":"ada"})") << "ada"
            << "ada@" + AccountSession::emailDomain();
    }

    void gitIdentity()
    {
        QFETCH(QByteArray, user);
        QFETCH(QString, name);
        QFETCH(QString, email);
        KeychainStore::saveDeviceToken(QStringLiteral("tok-g"), m_responder->url());
        m_responder->enqueue(TestResponder::Response::json(200, "{\"user\":" + user + "}"));
        const auto session = makeSession();
        QCoro::waitFor(session->restore());
        // The identity is set by restore, the only step between saving the token and this check.
        QCOMPARE(GitClient::fallbackIdentity(), (GitIdentity{name, email}));
    }
};

// Runs the tests with a non-GUI application object and its event loop, which the QTRY and waitFor
// calls spin.
QTEST_GUILESS_MAIN(tst_AccountSession)
#include "tst_AccountSession.moc"
