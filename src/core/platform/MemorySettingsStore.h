#pragma once

#include <QHash>
#include <QMutex>

#include "core/platform/SettingsStore.h"

// Settings held in memory: the stand-in for the settings file in tests, so nothing a test sets
// outlives its process or leaks into another test's file.
class MemorySettingsStore final : public SettingsStore {
public:
    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    mutable QMutex m_lock;
    QHash<QString, QVariant> m_values;
};
