/*
 * Opens a new QSettings for each call and drops it right after, so every read sees what was last
 * written through QSettings.
 */
#include "core/platform/QSettingsStore.h"

#include <memory>

#include <QSettings>

namespace {

std::unique_ptr<QSettings> open(const QString &filePath)
{
    // An empty path uses QSettings' default constructor, which is the application's own settings;
    // any other path opens an INI file.
    if (filePath.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

} // namespace

QSettingsStore::QSettingsStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QVariant QSettingsStore::value(const QString &key) const
{
    return open(m_filePath)->value(key);
}

void QSettingsStore::setValue(const QString &key, const QVariant &value)
{
    open(m_filePath)->setValue(key, value);
}

void QSettingsStore::remove(const QString &key)
{
    open(m_filePath)->remove(key);
}
