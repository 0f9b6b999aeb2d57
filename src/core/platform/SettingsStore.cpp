/*
 * Keeps the process-wide store in a PlatformSlot, which creates a QSettingsStore on first use and
 * again after setCurrent(nullptr).
 */
#include "core/platform/SettingsStore.h"

#include "core/platform/PlatformSlot.h"
#include "core/platform/QSettingsStore.h"

namespace {

using Slot = PlatformSlot<SettingsStore, QSettingsStore>;

} // namespace

std::shared_ptr<SettingsStore> SettingsStore::current()
{
    return Slot::instance().get();
}

void SettingsStore::setCurrent(std::shared_ptr<SettingsStore> store)
{
    Slot::instance().set(std::move(store));
}
