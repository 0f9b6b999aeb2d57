#pragma once

#include <QObject>

// The desktop's light or dark preference, which the "System" appearance follows. The
// application reads the portal's; tests put a double in its place.
class DesktopColorScheme : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopColorScheme)

public:
    enum class Scheme { NoPreference, Dark, Light };

    using QObject::QObject;
    ~DesktopColorScheme() override = default;

    virtual Scheme current() const = 0;

    // The scheme source of the process: the desktop portal unless replaced. UI thread only.
    static DesktopColorScheme &shared();
    // Replaces the source without taking ownership; nullptr brings the portal back.
    static void setShared(DesktopColorScheme *scheme);

signals:
    void changed();
};
