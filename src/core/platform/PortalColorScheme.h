#pragma once

#include "core/platform/DesktopColorScheme.h"

class QDBusVariant;

// The colour scheme the xdg-desktop-portal publishes ("org.freedesktop.appearance",
// "color-scheme": 1 dark, 2 light, anything else no preference), read once and then kept up to
// date from its SettingChanged signal. Without a session bus or a portal: no preference.
class PortalColorScheme final : public DesktopColorScheme {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalColorScheme)

public:
    explicit PortalColorScheme(QObject *parent = nullptr);

    Scheme current() const override { return m_scheme; }

    // 1 → Dark, 2 → Light, anything else → NoPreference.
    static Scheme fromPortalValue(const QVariant &value);

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setScheme(Scheme scheme);

    Scheme m_scheme = Scheme::NoPreference;
};
