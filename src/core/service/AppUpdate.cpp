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
    // The url is opened in the browser: only a real address will do.
    if (!update.url.isValid() || update.url.isRelative())
        JsonFields::fail(u"url", u"an absolute URL");
    return update;
}
