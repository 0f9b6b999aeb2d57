/*
 * Keeps settings in a hash behind one mutex, so value, setValue and remove can run on any thread
 * and each sees the others' writes at once.
 */
#include "core/platform/MemorySettingsStore.h"

#include <QMutexLocker>

QVariant MemorySettingsStore::value(const QString &key) const
{
    const QMutexLocker locker(&m_lock);
    return m_values.value(key);
}

void MemorySettingsStore::setValue(const QString &key, const QVariant &value)
{
    const QMutexLocker locker(&m_lock);
    m_values.insert(key, value);
}

void MemorySettingsStore::remove(const QString &key)
{
    const QMutexLocker locker(&m_lock);
    m_values.remove(key);
}
