#pragma once

#include <QString>
#include <QUrl>

class QJsonObject;

// A newer release offered by the service's update feed.
struct AppUpdate {
    QString version;
    // The download page the "Download" button opens; the package manager does the installing.
    QUrl url;
    QString notes;

    // Strict: `version`, `url` and `notes` strings (DecodingError otherwise); the url must be an
    // http or https address with a host.
    static AppUpdate fromJson(const QJsonObject &object);

    bool operator==(const AppUpdate &) const = default;
};
