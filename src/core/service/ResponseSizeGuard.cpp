/*
 * Watches one reply's size through `judge`, fed by the Content-Length header once metadata arrives
 * and by the byte counts as data comes. `judge` aborts the reply on the first size over the limit
 * and records it for `throwIfExceeded`.
 */
#include "core/service/ResponseSizeGuard.h"

#include <algorithm>

#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/base/APIError.h"
#include "core/base/MegabyteText.h"

ResponseSizeGuard::ResponseSizeGuard(QNetworkReply *reply, qint64 limit)
    : m_limit(limit)
{
    m_headers = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            judge(reply, length.toLongLong());
    });
    // Total is -1 while unknown, so the bytes received count then; a known total of 50 MB against
    // a 10 MB limit aborts before the bytes arrive.
    m_progress = QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply,
        [this, reply](qint64 received, qint64 total) { judge(reply, std::max(received, total)); });
}

ResponseSizeGuard::~ResponseSizeGuard()
{
    QObject::disconnect(m_headers);
    QObject::disconnect(m_progress);
}

void ResponseSizeGuard::throwIfExceeded() const
{
    if (m_exceeded)
        throw APIError(u"the service's answer is over "_qs + MegabyteText::of(m_limit));
}

void ResponseSizeGuard::judge(QNetworkReply *reply, qint64 bytes)
{
    // A size equal to the limit passes, and once aborted, further signals change nothing.
    if (bytes <= m_limit || m_exceeded)
        return;
    m_exceeded = true;
    reply->abort();
}
