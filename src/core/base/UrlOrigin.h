#pragma once

#include <QString>

class QUrl;

// The origin of a URL as browsers compare them: "scheme://host:port", lower case, with the
// scheme's default port written out, so "https://Api.x.test/v1" and "https://api.x.test:443"
// share one. Empty for a URL without a scheme or a host.
namespace UrlOrigin {

QString of(const QUrl &url);

} // namespace UrlOrigin
