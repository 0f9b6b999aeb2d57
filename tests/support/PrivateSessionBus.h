#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A D-Bus session bus of the test's own (`dbus-daemon --session`), never the user's: started
// by start(), stopped with the object. Each connection() is a new client of it.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // False, with errorString(), when the daemon did not come up.
    bool start();
    const QString &address() const { return m_address; }
    const QString &errorString() const { return m_error; }
    // A new connection to the bus under `name` (unique in the process).
    QDBusConnection connection(const QString &name) const;

private:
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};
