#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "core/service/AccountUser.h"

// The one signed-in account of the application, and the browser sign-in that produces it. A
// sign-in opens the service's login page with the SHA-256 challenge of a fresh verifier; the
// page ends in a "slatebox://auth?code=…" deep link, and the code plus the verifier buy a device
// token, which goes to the keychain. UI thread only.
//
// States: idle (not busy, no verifier) → waiting for the browser (busy, verifier set) →
// exchanging the code (busy, verifier taken) → signed in or back where it was with
// `errorMessage` set. A callback without a waiting verifier is ignored, so a cancelled sign-in
// or a second callback for the same one changes nothing.
class AccountSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountSession)
    Q_PROPERTY(std::optional<AccountUser> user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(bool busy READ isBusy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage WRITE setErrorMessage NOTIFY
                   errorMessageChanged)
    Q_PROPERTY(bool hasCredentials READ hasCredentials WRITE setHasCredentials NOTIFY
                   hasCredentialsChanged)
    Q_PROPERTY(bool credentialsKnown READ credentialsKnown WRITE setCredentialsKnown NOTIFY
                   credentialsKnownChanged)

public:
    using User = AccountUser;
    // Shows a URL in the user's browser; the application passes QDesktopServices::openUrl.
    using BrowserOpener = std::function<void(const QUrl &)>;

    // Starts listening to DeepLinkCenter. Whether the configured service's device token is
    // stored (a token another service issued counts as none) is known at once when the keychain
    // was read already; otherwise `loadCredentials` reads it.
    explicit AccountSession(BrowserOpener openBrowser, QObject *parent = nullptr);

    const std::optional<AccountUser> &user() const { return m_user; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool hasCredentials() const { return m_hasCredentials; }
    // False until the keychain has answered: `hasCredentials` is false meanwhile, and a window
    // shows neither the signed-out nor the signed-in state.
    bool credentialsKnown() const { return m_credentialsKnown; }

    // Reads the keychain (synchronously, the first time in the process) unless the answer is
    // known; a window calls it once its first frame is on screen.
    void loadCredentials();

    // Does nothing while a sign-in is already in progress.
    void signIn(bool signUp);
    void handleAuthCallback(const QUrl &url);
    void cancelSignIn();
    // Loads the user of a stored token (reading the keychain first when that is still to do); a
    // failure is silent and keeps the token.
    QCoro::Task<> restore();
    // Forgets the token and the user; the git fallback identity stays as it was.
    void signOut();

    // The domain of the service's e-mail addresses, for users who have none of their own.
    static QString emailDomain();

    // Sign-in primitives, public for their tests: the URL-safe, unpadded Base64 of 32 random
    // bytes (43 characters), its SHA-256 in lowercase hex, and the login page's URL.
    static QString makeVerifier();
    static QString challenge(const QString &verifier);
    static QUrl loginUrl(const QUrl &baseURL, const QString &challenge, bool signUp);

signals:
    void userChanged();
    void busyChanged();
    void errorMessageChanged();
    void hasCredentialsChanged();
    void credentialsKnownChanged();

private:
    void setUser(const std::optional<AccountUser> &user);
    void setBusy(bool busy);
    void setErrorMessage(const std::optional<QString> &message);
    void setHasCredentials(bool hasCredentials);
    void setCredentialsKnown(bool known);

    void finishExchange(const QUrl &service, const std::optional<QString> &token,
                        const std::optional<AccountUser> &user, const QString &error);
    void publishGitIdentity();

    BrowserOpener m_openBrowser;
    std::optional<AccountUser> m_user;
    bool m_busy = false;
    std::optional<QString> m_errorMessage;
    bool m_hasCredentials = false;
    bool m_credentialsKnown = false;
    std::optional<QString> m_pendingVerifier;
    QUrl m_pendingService; // the service the waiting sign-in's page came from
};
