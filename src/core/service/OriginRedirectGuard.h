#pragma once

#include <optional>

#include <QMetaObject>
#include <QUrl>
#include <QtGlobal>

class QNetworkReply;
class QNetworkRequest;

// Keeps a request that carries the device token on the origin it was meant for. Qt copies every
// header, the token included, into a redirected request, so such a request is marked with
// `restrict`: Qt then asks before following any redirect, and the guard on its reply allows one
// that stays on the origin (same scheme, host and port) and aborts the transfer on any other, so
// nothing is sent there. A reply of an unmarked request is left to Qt's own redirect policy.
class OriginRedirectGuard {
public:
    static void restrict(QNetworkRequest &request);

    // Watches `reply` until the guard is destroyed, which must not be before the reply ends.
    explicit OriginRedirectGuard(QNetworkReply *reply);
    ~OriginRedirectGuard();
    Q_DISABLE_COPY_MOVE(OriginRedirectGuard)

    // The redirect target that was refused, if any.
    const std::optional<QUrl> &refused() const { return m_refused; }
    // A refused redirect as the transport failure it is, its message naming the target.
    void throwIfRefused() const;

private:
    void decide(QNetworkReply *reply, const QUrl &target);

    QUrl m_origin;
    std::optional<QUrl> m_refused;
    QMetaObject::Connection m_redirected;
};
