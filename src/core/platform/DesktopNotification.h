#pragma once

#include <QString>

// One desktop notification as the program means it: plain texts, and a tag of the program's own
// that names it again to replace it or to say it was clicked.
struct DesktopNotification {
    QString tag;
    QString summary;
    QString body;

    bool operator==(const DesktopNotification &) const = default;
};
