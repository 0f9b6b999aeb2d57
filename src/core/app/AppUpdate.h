#pragma once

#include <QString>
#include <QUrl>

// A newer release offered by the service's update feed.
struct AppUpdate {
    QString version;
    // The download page the "Download" button opens; the package manager does the installing.
    QUrl url;
    QString notes;

    bool operator==(const AppUpdate &) const = default;
};
