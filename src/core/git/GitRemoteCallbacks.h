#pragma once

#include <QString>

struct git_remote_callbacks;

// The callbacks of one network operation (clone, fetch, push). The device token is offered at
// most once per operation, as user "token", only to the origin of the URL the operation was
// started with (the library follows a redirect and then asks again, for the new URL), and only
// when that origin cannot read it in clear; a second request means the token was refused, and
// the operation ends there without a prompt.
// A ref update the remote rejects during a push fails the push instead of passing unnoticed.
// Must outlive the library call it is installed for.
class GitRemoteCallbacks {
public:
    explicit GitRemoteCallbacks(QString remoteUrl);

    void install(git_remote_callbacks &callbacks);

    const QString &remoteUrl() const { return m_remoteUrl; }

    // Counts one credentials request of the library and returns the count so far.
    int countCredentialRequest() { return ++m_credentialRequests; }
    int credentialRequests() const { return m_credentialRequests; }

    // True for https, and for plain http only to this machine (HttpsOrLoopback).
    static bool mayReceiveToken(const QString &url);
    // True when both URLs have the same scheme, host and port, a missing port being the scheme's
    // default; false when either has no host.
    static bool sameOrigin(const QString &first, const QString &second);

private:
    QString m_remoteUrl;
    int m_credentialRequests = 0;
};
