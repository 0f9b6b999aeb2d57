#pragma once

#include "core/platform/SettingsStore.h"

// The settings file of the application's organisation and name (~/.config/Slatebox/
// Slatebox.conf, XDG_CONFIG_HOME honoured), or an INI file of its own, through a fresh QSettings
// for every call, so what anything else in the process writes through QSettings is seen at once.
class QSettingsStore final : public SettingsStore {
public:
    QSettingsStore() = default;
    // The INI file at `filePath` (an isolated profile's settings) instead of the user's.
    explicit QSettingsStore(QString filePath);

    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

    // Empty for the user's settings file.
    const QString &filePath() const { return m_filePath; }

private:
    QString m_filePath;
};
