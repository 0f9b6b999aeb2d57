/*
 * Answers the org.freedesktop.Notifications calls on the given bus for a test. The constructor
 * exports every public slot at the fixed object path and claims the name, and the destructor
 * releases both. Each Notify is recorded in m_received, and its answered id is tracked in m_shown
 * until it is replaced or closed. click and close let the test send ActionInvoked and
 * NotificationClosed on the bus as a notification server would. writeLog dumps the recording as
 * text.
 */
#include "support/NotificationServer.h"

#include <QDBusMessage>
#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

const QString Service = u"org.freedesktop.Notifications"_s;
const QString Path = u"/org/freedesktop/Notifications"_s;

} // namespace

NotificationServer::NotificationServer(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // registerService is tried only when the object was exported; a failure of either leaves
    // m_registered false, which isRegistered reports.
    m_registered = m_bus.registerObject(Path, this, QDBusConnection::ExportAllSlots) &&
                   m_bus.registerService(Service);
}

NotificationServer::~NotificationServer()
{
    m_bus.unregisterService(Service);
    m_bus.unregisterObject(Path);
}

QList<uint> NotificationServer::shownIds() const
{
    return m_shown;
}

uint NotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                const QString &summary, const QString &body,
                                const QStringList &actions, const QVariantMap &hints,
                                int expireTimeout)
{
    // As servers do: an id still shown is replaced in place, any other gets a new one.
    const uint id = m_shown.contains(replacesId) ? replacesId : ++m_lastId;
    if (!m_shown.contains(id))
        m_shown.append(id);
    m_received.append(
        {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    emit notified();
    return id;
}

void NotificationServer::CloseNotification(uint id)
{
    close(id);
}

QStringList NotificationServer::GetCapabilities()
{
    return m_capabilities;
}

QString NotificationServer::GetServerInformation(QString &vendor, QString &version,
                                                 QString &specVersion)
{
    vendor = u"Slatebox tests"_s;
    version = u"1"_s;
    specVersion = u"1.2"_s;
    return u"stand-in"_s;
}

void NotificationServer::click(uint id, const QString &action)
{
    emitSignal(u"ActionInvoked"_s, {id, action});
}

void NotificationServer::close(uint id)
{
    // Only an id that is still shown is removed and signalled, so closing an unknown id, or
    // closing the same id twice, sends nothing the second time.
    if (m_shown.removeAll(id) > 0)
        emitSignal(u"NotificationClosed"_s, {id, 2u});
}

void NotificationServer::emitSignal(const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(Path, Service, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}

bool NotificationServer::writeLog(const QString &path) const
{
    QFile file(path);
    // Truncate makes each call replace the file's contents rather than append to an earlier log.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const Received &notification : m_received) {
        out << "id " << notification.id << " replaces " << notification.replacesId << '\n'
            << "  app: " << notification.appName << " icon: " << notification.appIcon
            << " desktop-entry: " << notification.hints.value(u"desktop-entry"_s).toString() << '\n'
            << "  summary: " << notification.summary << '\n'
            << "  body: " << notification.body << '\n'
            << "  actions: " << notification.actions.join(u", "_s)
            << " timeout: " << notification.expireTimeout << '\n';
    }
    return true;
}
