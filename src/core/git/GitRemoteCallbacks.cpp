#include "core/git/GitRemoteCallbacks.h"

#include <utility>

#include <QUrl>

#include <git2.h>

#include "core/base/HttpsOrLoopback.h"
#include "core/platform/KeychainStore.h"

namespace {

// A refusal must leave its own text behind: otherwise the library reports whatever failed last
// on this thread, which has nothing to do with the credentials.
int refuse(const char *reason)
{
    git_error_set_str(GIT_ERROR_NET, reason);
    return GIT_EAUTH;
}

int defaultPort(const QString &lowerCaseScheme)
{
    if (lowerCaseScheme == QLatin1String("https")) {
        return 443;
    }
    return lowerCaseScheme == QLatin1String("http") ? 80 : -1;
}

int refuseRedirect(const QString &target)
{
    const QByteArray reason = "the remote redirected to " +
                              QUrl(target).toString(QUrl::RemoveUserInfo).toUtf8() +
                              "; the device token goes only to the remote's own origin";
    return refuse(reason.constData());
}

int offerDeviceToken(git_credential **out, const char *url, const char *, unsigned int allowedTypes,
                     void *payload)
{
    auto *callbacks = static_cast<GitRemoteCallbacks *>(payload);
    if (callbacks->countCredentialRequest() > 1) {
        return refuse("the device token was refused");
    }
    if (!(allowedTypes & GIT_CREDENTIAL_USERPASS_PLAINTEXT)) {
        return refuse("the remote does not accept a user name and password");
    }
    const QString requestedUrl = QString::fromUtf8(url ? url : "");
    if (!GitRemoteCallbacks::sameOrigin(requestedUrl, callbacks->remoteUrl())) {
        return refuseRedirect(requestedUrl);
    }
    if (!GitRemoteCallbacks::mayReceiveToken(requestedUrl)) {
        return refuse("the device token is sent only over https or to this computer");
    }
    // Only the service that issued the token may have it: for any other, this app is signed out.
    const std::optional<QString> token = KeychainStore::deviceTokenFor(QUrl(requestedUrl));
    if (!token || token->isEmpty()) {
        return refuse("no device token: sign in first");
    }
    return git_credential_userpass_plaintext_new(out, "token", token->toUtf8().constData());
}

// The remote's words for a branch that another push moved since this clone last looked at it:
// the ones receive-pack sends for a stale base, and for a ref that changed under the update.
bool branchMovedOn(const char *status)
{
    const QByteArray text(status);
    return text.contains("non-fast-forward") || text.contains("fetch first") ||
           text.contains("stale info") || text.contains("failed to update ref") ||
           text.contains("cannot lock ref");
}

int checkPushedReference(const char *refname, const char *status, void *)
{
    if (!status) {
        return 0;
    }
    const QByteArray reason = QByteArray(refname ? refname : "") + " was rejected: " + status;
    git_error_set_str(GIT_ERROR_NET, reason.constData());
    return branchMovedOn(status) ? GIT_ENONFASTFORWARD : GIT_ERROR;
}

} // namespace

GitRemoteCallbacks::GitRemoteCallbacks(QString remoteUrl)
    : m_remoteUrl(std::move(remoteUrl))
{
}

void GitRemoteCallbacks::install(git_remote_callbacks &callbacks)
{
    callbacks.credentials = offerDeviceToken;
    callbacks.push_update_reference = checkPushedReference;
    callbacks.payload = this;
}

bool GitRemoteCallbacks::mayReceiveToken(const QString &url)
{
    return HttpsOrLoopback::allows(QUrl(url));
}

bool GitRemoteCallbacks::sameOrigin(const QString &first, const QString &second)
{
    const QUrl a(first);
    const QUrl b(second);
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) {
        return false;
    }
    const QString scheme = a.scheme().toLower();
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(scheme)) == b.port(defaultPort(scheme));
}
