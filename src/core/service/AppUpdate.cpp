#include "core/service/AppUpdate.h"

#include <QJsonObject>

#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"

AppUpdate AppUpdate::fromJson(const QJsonObject &object)
{
    AppUpdate update;
    update.version = JsonFields::requireString(object, u"version");
    update.url = QUrl(JsonFields::requireString(object, u"url"), QUrl::StrictMode);
    update.notes = JsonFields::requireString(object, u"notes");
    // The url is handed to the desktop's opener: anything but a web page (a file: URL, a
    // made-up scheme) could open a local program instead of the browser.
    const QString scheme = update.url.scheme();
    if (!update.url.isValid() || (scheme != u"https" && scheme != u"http") ||
        update.url.host().isEmpty())
        JsonFields::fail(u"url", u"a web address");
    return update;
}
