/*
 * One shared instance turns posted URLs into a signal; openURLs keeps only the slatebox scheme.
 */
#include "core/service/DeepLinkCenter.h"

DeepLinkCenter &DeepLinkCenter::instance()
{
    // A function-local static, built on the first call.
    static DeepLinkCenter center;
    return center;
}

void DeepLinkCenter::post(const QUrl &url)
{
    emit deepLinkReceived(url);
}

void DeepLinkCenter::openURLs(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (url.scheme() == u"slatebox")
            post(url);
    }
}
