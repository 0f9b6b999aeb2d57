/*
 * Sends notifications to the freedesktop server over D-Bus without blocking, and keeps the map
 * from the program's tags to the server's ids. notify sends at once unless a Notify for the same
 * tag is still unanswered. In that case the newest one waits, and sent forwards it once the reply
 * brings the id it must replace. remember keeps the id table near MaxTracked. The ActionInvoked
 * and NotificationClosed signals are turned back into tags, or drop them. Capabilities are asked
 * once, at construction, to choose between escaped and plain bodies.
 */
#include "core/platform/DesktopNotifications.h"

#include <algorithm>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

#include "core/base/InputLimits.h"

using namespace Qt::StringLiterals;

namespace {

const QString DefaultAction = u"default"_s;
// Let the server decide how long a notification stays up.
constexpr int ServerTimeout = -1;

QString applicationDesktopEntry()
{
    const QString named = QGuiApplication::desktopFileName();
    // An application that set no desktop file name gets DefaultDesktopEntry.
    return named.isEmpty() ? DesktopNotifications::DefaultDesktopEntry : named;
}

// At most `limit` characters of `text`, the last of them "…" when it was longer; a surrogate
// pair is never split.
QString bounded(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // One place is kept for "…". With limit 5, "abcdefg" becomes "abcd…". If the fourth character
    // is a high surrogate, end drops to 3 and the result is "abc…".
    qsizetype end = limit - 1;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + u'…';
}

} // namespace

DesktopNotifications::DesktopNotifications()
    : DesktopNotifications(QDBusConnection::sessionBus(), applicationDesktopEntry())
{
}

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, const QString &desktopEntry,
                                           QObject *parent)
    : DesktopNotifier(parent)
    , m_bus(bus)
    , m_desktopEntry(desktopEntry)
{
    // Without a bus, no signals are connected and no capabilities are asked; notify returns early
    // as well.
    if (!m_bus.isConnected())
        return;
    // Every client hears these signals: only ids this object was given mean anything to it.
    m_bus.connect(Service, Path, Service, u"ActionInvoked"_s, this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Service, u"NotificationClosed"_s, this,
                  SLOT(onNotificationClosed(uint, uint)));
    askCapabilities();
}

void DesktopNotifications::askCapabilities()
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Service, u"GetCapabilities"_s);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<QStringList> reply = *finished;
                // On an error reply m_readsMarkup stays unknown, and bodies go on being escaped.
                if (!reply.isError())
                    m_readsMarkup = reply.value().contains(u"body-markup"_s);
                finished->deleteLater();
            });
}

QString DesktopNotifications::bodyFor(const QString &text) const
{
    // Only a definite no sends the text unescaped; an unknown answer is treated like markup.
    if (m_readsMarkup == false)
        return bounded(text, InputLimits::notificationBodyChars);
    return escapedBody(text);
}

QString DesktopNotifications::escapedBody(const QString &text)
{
    QString escaped;
    // The text is bounded before escaping, so an entity is never cut, though the escaped body can
    // be longer than the limit. "a<b & c" becomes "a&lt;b &amp; c".
    const QString body = bounded(text, InputLimits::notificationBodyChars);
    escaped.reserve(body.size());
    for (const QChar c : body) {
        if (c == u'&')
            escaped += u"&amp;"_s;
        else if (c == u'<')
            escaped += u"&lt;"_s;
        else if (c == u'>')
            escaped += u"&gt;"_s;
        else
            escaped += c;
    }
    return escaped;
}

void DesktopNotifications::notify(const DesktopNotification &notification)
{
    if (!m_bus.isConnected())
        return;
    // insert replaces any notification already waiting for this tag, so of three quick ones the
    // first is sent, and only the third follows.
    if (m_inFlight.contains(notification.tag)) {
        m_waiting.insert(notification.tag, notification);
        return;
    }
    send(notification);
}

void DesktopNotifications::send(const DesktopNotification &notification)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, u"Notify"_s);
    const QVariantMap hints{{u"desktop-entry"_s, m_desktopEntry}};
    // Replaces id 0 asks for a new notification; a remembered id makes the server replace that
    // one. The desktop entry doubles as the icon name, and actions go as key and label pairs.
    call << AppName << m_ids.value(notification.tag, 0u) << m_desktopEntry
         << bounded(notification.summary, InputLimits::notificationNameChars)
         << bodyFor(notification.body) << QStringList{DefaultAction, u"Open"_s} << hints
         << ServerTimeout;
    // The tag is marked before the call goes out, so a notify made before the reply arrives waits.
    m_inFlight.insert(notification.tag);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, tag = notification.tag](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<uint> reply = *finished;
                // An error reply still clears the in-flight mark and releases the waiting one,
                // which then has no id to replace unless one was known.
                sent(tag, reply.isError() ? std::nullopt : std::optional(reply.value()));
                finished->deleteLater();
            });
}

void DesktopNotifications::sent(const QString &tag, std::optional<uint> id)
{
    m_inFlight.remove(tag);
    if (id)
        remember(tag, *id);
    const auto waiting = m_waiting.constFind(tag);
    if (waiting == m_waiting.cend())
        return;
    const DesktopNotification next = *waiting;
    m_waiting.erase(waiting);
    // The next one now carries the id just remembered, so it replaces the shown notification
    // instead of adding a second.
    send(next);
}

void DesktopNotifications::remember(const QString &tag, uint id)
{
    m_ids.insert(tag, id);
    // Only a new tag grows the table. The insert that makes it MaxTracked + 1 drops one entry.
    if (m_ids.size() <= MaxTracked)
        return;
    // Servers hand out growing ids: the smallest is the oldest notification.
    const auto oldest = std::min_element(m_ids.cbegin(), m_ids.cend());
    // min_element compares the hash's values, the ids; the entry with the smallest id is removed.
    m_ids.remove(oldest.key());
}

void DesktopNotifications::onActionInvoked(uint id, const QString &action)
{
    // Only a click on the notification itself counts; other actions are ignored.
    if (action != DefaultAction)
        return;
    // key returns a null string when no tag holds the id, as for the notifications of other
    // clients on the bus.
    const QString tag = m_ids.key(id);
    if (!tag.isNull())
        emit activated(tag);
}

void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    const QString tag = m_ids.key(id);
    // The closed one's id is forgotten, so the next notify of that tag shows a new notification
    // with id 0.
    if (!tag.isNull())
        m_ids.remove(tag);
}
