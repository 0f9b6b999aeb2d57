/*
 * Holds redirects of token-carrying requests to the first request's origin. `restrict` sets Qt's
 * user-verified redirect policy, so Qt waits for a verdict on each redirect. The guard built on
 * the reply connects to `redirected` only under that policy, and `decide` either lets the hop go
 * on or records the target and aborts. Once the reply has ended, the caller asks `throwIfRefused`.
 */
#include "core/service/OriginRedirectGuard.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/base/UrlOrigin.h"
#include "core/service/TransportError.h"

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return UrlOrigin::of(a) == UrlOrigin::of(b);
}

} // namespace

void OriginRedirectGuard::restrict(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
}

OriginRedirectGuard::OriginRedirectGuard(QNetworkReply *reply)
    : m_origin(reply->request().url())
{
    const QVariant policy = reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute);
    // An unmarked request gets no connection, so nothing is ever refused for it and
    // `throwIfRefused` stays silent.
    if (policy.toInt() != QNetworkRequest::UserVerifiedRedirectPolicy)
        return;
    // The reply is the connection's context and the destructor cuts the connection, so the
    // lambda's `this` is never used once the guard is gone.
    m_redirected = QObject::connect(reply, &QNetworkReply::redirected, reply,
                                    [this, reply](const QUrl &target) { decide(reply, target); });
}

OriginRedirectGuard::~OriginRedirectGuard()
{
    QObject::disconnect(m_redirected);
}

void OriginRedirectGuard::throwIfRefused() const
{
    // The message leaves out any user name or password in the target.
    if (m_refused)
        throw TransportError(QNetworkReply::InsecureRedirectError,
                             u"Refused a redirect to another origin: "_qs +
                                 m_refused->toDisplayString(QUrl::RemoveUserInfo));
}

void OriginRedirectGuard::decide(QNetworkReply *reply, const QUrl &target)
{
    // Each hop is held to the first request's origin, so a chain of redirects cannot walk away.
    const QUrl absolute = m_origin.resolved(target);
    if (sameOrigin(m_origin, absolute)) {
        emit reply->redirectAllowed();
        return;
    }
    // Recorded before the abort, so the reason is already in place when the aborted reply is
    // reported.
    m_refused = absolute;
    reply->abort();
}
