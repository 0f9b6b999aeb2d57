#pragma once

#include <QMetaObject>
#include <QtGlobal>

class QNetworkReply;

// Aborts a whole-body answer once it promises or brings more than `limit` bytes, so a hostile
// or broken service cannot make the app hold an answer of any size: the promised length is
// judged as soon as the headers come, the bytes received as they arrive.
class ResponseSizeGuard {
public:
    // Watches `reply` until the guard is destroyed, which must not be before the reply ends.
    ResponseSizeGuard(QNetworkReply *reply, qint64 limit);
    ~ResponseSizeGuard();
    Q_DISABLE_COPY_MOVE(ResponseSizeGuard)

    // An aborted answer as the APIError it is, its message naming the limit.
    void throwIfExceeded() const;

private:
    void judge(QNetworkReply *reply, qint64 bytes);

    qint64 m_limit;
    bool m_exceeded = false;
    QMetaObject::Connection m_headers;
    QMetaObject::Connection m_progress;
};
