/*
 * Reads the portal's colour scheme once over the session bus while being constructed, then follows
 * its SettingChanged signal. fromPortalValue turns the raw reply, which may be wrapped in
 * variants, into a Scheme. setScheme emits changed only when the scheme differs. Without a session
 * bus the constructor returns early, and the scheme stays NoPreference.
 */
#include "core/platform/PortalColorScheme.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// The portal answers at once when it runs; a missing one must not hold up the first window.
constexpr int readTimeoutMs = 500;

// Read() wraps the value in a variant (some portals twice); take them off.
QVariant unwrapped(QVariant value)
{
    // Peels nested QDBusVariant layers. A value that arrives as a QDBusArgument is demarshalled
    // into a variant and unwrapped again by recursion.
    while (value.canConvert<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    if (value.canConvert<QDBusArgument>()) {
        QDBusVariant inner;
        qvariant_cast<QDBusArgument>(value) >> inner;
        return unwrapped(inner.variant());
    }
    return value;
}

} // namespace

PortalColorScheme::PortalColorScheme(QObject *parent)
    : DesktopColorScheme(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // Blocks for at most readTimeoutMs. A timeout, an error reply or an empty argument list leaves
    // m_scheme at NoPreference.
    const QDBusMessage reply = bus.call(read, QDBus::Block, readTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_scheme = fromPortalValue(reply.arguments().constFirst());
}

DesktopColorScheme::Scheme PortalColorScheme::fromPortalValue(const QVariant &value)
{
    bool ok = false;
    // A value that does not convert to an unsigned number, such as a string, gives NoPreference.
    const uint number = unwrapped(value).toUInt(&ok);
    if (!ok)
        return Scheme::NoPreference;
    switch (number) {
    case 1:
        return Scheme::Dark;
    case 2:
        return Scheme::Light;
    default:
        return Scheme::NoPreference;
    }
}

void PortalColorScheme::onSettingChanged(const QString &group, const QString &key,
                                         const QDBusVariant &value)
{
    // Signals for other groups or keys are ignored.
    if (group == appearanceGroup && key == colorSchemeKey)
        setScheme(fromPortalValue(value.variant()));
}

void PortalColorScheme::setScheme(Scheme scheme)
{
    // Skipping an equal value keeps changed from firing when SettingChanged repeats the scheme
    // already held.
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit changed();
}
