#pragma once

#include <optional>

#include <QDBusConnection>
#include <QHash>
#include <QSet>
#include <QString>

#include "core/platform/DesktopNotifier.h"

// Notifications through the freedesktop notification server (org.freedesktop.Notifications) on
// a D-Bus connection: each carries the app's icon, a desktop-entry hint naming the app's launcher
// entry and one "default" action, so a click on it comes back as ActionInvoked. The server's ids
// stay in here; callers speak in tags. Without a server (or a bus) nothing is shown and nothing
// fails.
class DesktopNotifications final : public DesktopNotifier {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifications)

public:
    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    // The launcher entry's id, also the icon's name, when the application did not name one.
    static inline const QString DefaultDesktopEntry = QStringLiteral("com.kestrelory.slatebox");
    static inline const QString AppName = QStringLiteral("Slatebox");
    // Server ids kept for replacing and clicking; beyond this the oldest are forgotten.
    static constexpr int MaxTracked = 128;

    // On the session bus, as the application's desktop entry.
    DesktopNotifications();
    DesktopNotifications(const QDBusConnection &bus, const QString &desktopEntry,
                         QObject *parent = nullptr);

    void notify(const DesktopNotification &notification) override;

    // `text` bounded to InputLimits::notificationBodyChars with "…", then with "&", "<" and ">"
    // escaped: a server that reads bodies as markup shows it as written.
    static QString escapedBody(const QString &text);
    // Whether the server reads bodies as markup ("body-markup" among its capabilities); unknown
    // until it answered, and bodies are escaped meanwhile.
    std::optional<bool> readsMarkup() const { return m_readsMarkup; }

private slots:
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);

private:
    void send(const DesktopNotification &notification);
    void sent(const QString &tag, std::optional<uint> id);
    void remember(const QString &tag, uint id);
    void askCapabilities();
    // The body as this server shows it as written: escaped for a server that reads markup, as it
    // is for one that does not (which would show the escapes).
    QString bodyFor(const QString &text) const;

    QDBusConnection m_bus;
    QString m_desktopEntry;
    // Tags shown, with the server's id for each.
    QHash<QString, uint> m_ids;
    // Tags whose Notify is still unanswered: a newer notification of one waits here for the id
    // it replaces, so two quick ones of a tag never show as two.
    QSet<QString> m_inFlight;
    QHash<QString, DesktopNotification> m_waiting;
    std::optional<bool> m_readsMarkup;
};
