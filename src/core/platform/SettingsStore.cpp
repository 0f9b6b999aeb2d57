#include "core/platform/SettingsStore.h"

#include "core/platform/PlatformSlot.h"
#include "core/platform/QSettingsStore.h"

namespace {

PlatformSlot<SettingsStore, QSettingsStore> &slot()
{
    static PlatformSlot<SettingsStore, QSettingsStore> instance;
    return instance;
}

} // namespace

std::shared_ptr<SettingsStore> SettingsStore::current()
{
    return slot().get();
}

void SettingsStore::setCurrent(std::shared_ptr<SettingsStore> store)
{
    slot().set(std::move(store));
}
