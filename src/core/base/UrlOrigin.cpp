/*
 * Reduces a URL to lower-case scheme and host plus an explicit port, so two URLs can be compared
 * by origin.
 */
#include "core/base/UrlOrigin.h"

#include <QUrl>

namespace UrlOrigin {

namespace {

int defaultPort(const QString &scheme)
{
    if (scheme == u"https")
        return 443;
    if (scheme == u"http")
        return 80;
    return -1;
}

} // namespace

QString of(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (!url.isValid() || scheme.isEmpty() || host.isEmpty())
        return {};
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    const int port = url.port(defaultPort(scheme));
    return scheme + u"://" + shownHost + (port < 0 ? QString() : u':' + QString::number(port));
}

} // namespace UrlOrigin
