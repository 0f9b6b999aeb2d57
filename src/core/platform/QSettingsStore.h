#pragma once

#include "core/platform/SettingsStore.h"

// The settings file of the application's organisation and name (~/.config/Slatebox/
// Slatebox.conf, XDG_CONFIG_HOME honoured), through a fresh QSettings for every call, so what
// anything else in the process writes through QSettings is seen at once.
class QSettingsStore final : public SettingsStore {
public:
    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
};
