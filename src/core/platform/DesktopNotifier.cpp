/*
 * Keeps the process's notifier in one PlatformSlot whose default is DesktopNotifications; current
 * and setCurrent read and replace it.
 */
#include "core/platform/DesktopNotifier.h"

#include "core/platform/DesktopNotifications.h"
#include "core/platform/PlatformSlot.h"

namespace {

using Slot = PlatformSlot<DesktopNotifier, DesktopNotifications>;

} // namespace

std::shared_ptr<DesktopNotifier> DesktopNotifier::current()
{
    return Slot::instance().get();
}

void DesktopNotifier::setCurrent(std::shared_ptr<DesktopNotifier> notifier)
{
    Slot::instance().set(std::move(notifier));
}
