#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Stands in for the desktop's notification server on a test's own bus: owns the name
// org.freedesktop.Notifications, records every Notify it receives (also as text, one block per
// call, in the file given to writeLog), and emits ActionInvoked and NotificationClosed when the
// test clicks or closes one.
class NotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        // The id this server answered with.
        uint id = 0;
    };

    explicit NotificationServer(QDBusConnection bus, QObject *parent = nullptr);
    // Gives the name up: the bus has no notification server after it.
    ~NotificationServer() override;

    // False when the name or the object could not be registered.
    bool isRegistered() const { return m_registered; }
    const QList<Received> &received() const { return m_received; }
    // Ids shown now: answered and neither replaced nor closed.
    QList<uint> shownIds() const;

    // What GetCapabilities answers; by default a server that reads bodies as markup.
    void setCapabilities(const QStringList &capabilities) { m_capabilities = capabilities; }
    void click(uint id, const QString &action = QStringLiteral("default"));
    void close(uint id);
    // Writes what was received, as text; false when the file cannot be written.
    bool writeLog(const QString &path) const;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

signals:
    void notified();

private:
    void emitSignal(const QString &name, const QVariantList &arguments);

    QDBusConnection m_bus;
    bool m_registered = false;
    uint m_lastId = 0;
    QList<Received> m_received;
    QList<uint> m_shown;
    QStringList m_capabilities{QStringLiteral("actions"), QStringLiteral("body"),
                               QStringLiteral("body-markup")};
};
