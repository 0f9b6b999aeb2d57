/*
 * Decides from scheme and host alone whether a URL may be fetched: https to any host, plain http
 * only to localhost or a loopback address.
 */
#include "core/base/HttpsOrLoopback.h"

#include <QHostAddress>
#include <QUrl>

namespace HttpsOrLoopback {

bool allows(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace HttpsOrLoopback
