/*
 * Runs the browser sign-in and keeps the account state that windows observe. signIn stores a fresh
 * verifier and its target service, then opens the login page with the verifier's challenge. When
 * the deep link arrives, handleAuthCallback takes that verifier and trades the code in the
 * exchangeCode coroutine, and finishExchange stores the token and publishes the user.
 * loadCredentials, restore and signOut set the credential flags from the keychain or the API.
 */
#include "core/service/AccountSession.h"

#include <array>

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>

#include "core/base/UserFacingError.h"
#include "core/git/GitClient.h"
#include "core/platform/KeychainStore.h"
#include "core/service/APIEnvironment.h"
#include "core/service/DeepLinkCenter.h"
#include "core/service/DeviceExchange.h"
#include "core/service/SlateboxAPI.h"

namespace {

// The result of one code exchange: a grant on success, otherwise the failure's text, which becomes
// errorMessage.
struct ExchangeOutcome {
    std::optional<DeviceExchange> grant;
    QString error;
};

// Touches no session, so it may outlive the one that started it. No co_await inside braces:
// GCC 12 mis-compiles it.
QCoro::Task<ExchangeOutcome> exchangeCode(QUrl service, QString code, QString verifier)
{
    // Failures become text instead of escaping, so the session's callback handles success and
    // failure through one value.
    ExchangeOutcome outcome;
    try {
        DeviceExchange grant =
            co_await SlateboxAPI(service, std::nullopt).deviceExchange(code, verifier);
        outcome.grant = std::move(grant);
    } catch (const UserFacingError &error) {
        outcome.error = error.message();
    } catch (const std::exception &error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

// The value of the first `code` item of the query. An item without "=" has no value (absent);
// "code=" has the empty value. Only percent-escapes are decoded: a "+" is a plus sign here (codes
// may hold one), not the space of an HTML form.
std::optional<QString> firstCode(const QUrl &url)
{
    // Example: for "?state=1&code=a%2Bb+c" the result is "a+b+c"; for "?code&code=abc" it is
    // absent, because the first code item decides and it has no "=".
    if (!url.hasQuery()) {
        return std::nullopt;
    }
    const QStringList items = url.query(QUrl::FullyEncoded).split(u'&');
    for (const QString &item : items) {
        const qsizetype equals = item.indexOf(u'=');
        const QString key = equals < 0 ? item : item.left(equals);
        if (QUrl::fromPercentEncoding(key.toUtf8()) != u"code") {
            continue;
        }
        if (equals < 0) {
            return std::nullopt;
        }
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

} // namespace

AccountSession::AccountSession(BrowserOpener openBrowser, QObject *parent)
    : QObject(parent)
    , m_openBrowser(std::move(openBrowser))
{
    connect(&DeepLinkCenter::instance(), &DeepLinkCenter::deepLinkReceived, this,
            &AccountSession::handleAuthCallback);
    // The system keychain can take a while to answer; only an answer already cached is taken
    // here.
    if (KeychainStore::isLoaded())
        loadCredentials();
}

void AccountSession::loadCredentials()
{
    // Once known, the state is left to sign-in and sign-out, so a later call cannot overwrite what
    // signOut or finishExchange set.
    if (m_credentialsKnown)
        return;
    const bool stored =
        KeychainStore::deviceTokenFor(APIEnvironment::configured().baseURL).has_value();
    // Known last: whoever hears that they are known reads the credentials as they are.
    setHasCredentials(stored);
    setCredentialsKnown(true);
}

QString AccountSession::emailDomain()
{
    return QStringLiteral("slatebox.app");
}

QString AccountSession::makeVerifier()
{
    // Eight 32-bit words give 32 random bytes; at 6 bits a character, 256 bits need 43 Base64
    // characters once padding is dropped.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()),
                           static_cast<qsizetype>(sizeof(words)));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString AccountSession::challenge(const QString &verifier)
{
    // The hash covers the verifier's text, not decoded bytes, and hex gives 64 characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QUrl AccountSession::loginUrl(const QUrl &baseURL, const QString &challenge, bool signUp)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client"), QStringLiteral("mac"));
    query.addQueryItem(QStringLiteral("challenge"), challenge);
    if (signUp) {
        query.addQueryItem(QStringLiteral("screen_hint"), QStringLiteral("sign-up"));
    }
    return SlateboxAPI(baseURL, std::nullopt).url(QStringLiteral("v1/auth/login"), query);
}

void AccountSession::signIn(bool signUp)
{
    // A second call while busy keeps the first verifier, so the page already open still matches
    // its callback.
    if (m_busy) {
        return;
    }
    setBusy(true);
    // A new attempt clears an error shown by the previous one.
    setErrorMessage(std::nullopt);
    const QString verifier = makeVerifier();
    // The code is traded with the service whose page the browser shows, and the token is bound
    // to it.
    m_pendingService = APIEnvironment::configured().baseURL;
    const QUrl url = loginUrl(m_pendingService, challenge(verifier), signUp);
    m_pendingVerifier = verifier;
    if (m_openBrowser) {
        m_openBrowser(url);
    }
}

void AccountSession::handleAuthCallback(const QUrl &url)
{
    // Other hosts, and any callback with no sign-in waiting, leave busy and the error untouched.
    if (url.host() != u"auth" || !m_pendingVerifier) {
        return;
    }
    // Taking the verifier first means a repeated callback for the same sign-in finds none and is
    // ignored.
    const QString verifier = *std::exchange(m_pendingVerifier, std::nullopt);
    const std::optional<QString> code = firstCode(url);
    // An empty code ("code=") passes this check and is still sent to the exchange.
    if (!code) {
        setErrorMessage(QStringLiteral("login callback carried no code"));
        setBusy(false);
        return;
    }
    // Copied so the token is bound to the service that issued the code, even if a later sign-in
    // replaces m_pendingService.
    const QUrl service = m_pendingService;
    QCoro::connect(exchangeCode(service, *code, verifier), this,
                   [this, service](const ExchangeOutcome &outcome) {
                       if (outcome.grant) {
                           finishExchange(service, outcome.grant->token, outcome.grant->user, {});
                       } else {
                           finishExchange(service, std::nullopt, std::nullopt, outcome.error);
                       }
                   });
}

void AccountSession::finishExchange(const QUrl &service, const std::optional<QString> &token,
                                    const std::optional<AccountUser> &user, const QString &error)
{
    // A failed exchange leaves the stored token, user and credential flags untouched.
    if (!token) {
        setErrorMessage(error);
        setBusy(false);
        return;
    }
    KeychainStore::saveDeviceToken(*token, service);
    setUser(user);
    setHasCredentials(true);
    setCredentialsKnown(true);
    publishGitIdentity();
    // Busy clears last, so a window reacting to the end of the sign-in already sees the signed-in
    // state.
    setBusy(false);
}

void AccountSession::cancelSignIn()
{
    m_pendingVerifier.reset();
    setBusy(false);
}

QCoro::Task<> AccountSession::restore()
{
    loadCredentials();
    if (!m_hasCredentials) {
        co_return;
    }
    const QPointer<AccountSession> self(this);
    std::optional<AccountUser> user;
    try {
        user = co_await SlateboxAPI::current().me();
    } catch (const std::exception &) {
        // Silent by design: the token stays, the windows show a signed-in state without a name.
    }
    // The session may have been destroyed while the request ran.
    if (!self) {
        co_return;
    }
    // A failed lookup sets the user to none: the token stays but a name shown before is cleared.
    setUser(user);
    publishGitIdentity();
}

void AccountSession::signOut()
{
    KeychainStore::deleteDeviceToken();
    setUser(std::nullopt);
    setHasCredentials(false);
    // Set too, so a window still waiting on the keychain shows the signed-out state at once.
    setCredentialsKnown(true);
}

void AccountSession::publishGitIdentity()
{
    if (!m_user) {
        return;
    }
    const QString name = m_user->displayName.value_or(m_user->slug);
    // Example: slug "ana" with no name or e-mail gives the name "ana" and the address "ana@"
    // followed by emailDomain().
    const QString email = m_user->email.value_or(m_user->slug + u'@' + emailDomain());
    GitClient::setFallbackIdentity(name, email);
}

void AccountSession::setUser(const std::optional<AccountUser> &user)
{
    // Each setter compares first and emits only on a real change, so repeating a value is silent.
    if (m_user == user) {
        return;
    }
    m_user = user;
    emit userChanged();
}

void AccountSession::setBusy(bool busy)
{
    if (m_busy == busy) {
        return;
    }
    m_busy = busy;
    emit busyChanged();
}

void AccountSession::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message) {
        return;
    }
    m_errorMessage = message;
    emit errorMessageChanged();
}

void AccountSession::setHasCredentials(bool hasCredentials)
{
    if (m_hasCredentials == hasCredentials) {
        return;
    }
    m_hasCredentials = hasCredentials;
    emit hasCredentialsChanged();
}

void AccountSession::setCredentialsKnown(bool known)
{
    if (m_credentialsKnown == known) {
        return;
    }
    m_credentialsKnown = known;
    emit credentialsKnownChanged();
}
