#include "core/platform/QSettingsStore.h"

#include <QSettings>

QVariant QSettingsStore::value(const QString &key) const
{
    return QSettings().value(key);
}

void QSettingsStore::setValue(const QString &key, const QVariant &value)
{
    QSettings().setValue(key, value);
}

void QSettingsStore::remove(const QString &key)
{
    QSettings().remove(key);
}
