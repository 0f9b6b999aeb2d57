#pragma once

#include <memory>

#include <QString>
#include <QVariant>

// The user's settings ("user defaults"): values under flat keys such as "apiBaseURL". A value
// that was never set reads as an invalid QVariant. Calls may be made from any thread.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual QVariant value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;

    // The store every part of the program reads and writes: the user's settings file unless
    // replaced. `setCurrent(nullptr)` brings the settings file back.
    static std::shared_ptr<SettingsStore> current();
    static void setCurrent(std::shared_ptr<SettingsStore> store);
};
