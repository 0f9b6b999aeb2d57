/*
 * Keeps the process's folders in one PlatformSlot whose default is XdgAppFolders; current and
 * setCurrent read and replace it.
 */
#include "core/platform/AppFolders.h"

#include "core/platform/PlatformSlot.h"
#include "core/platform/XdgAppFolders.h"

namespace {

using Slot = PlatformSlot<AppFolders, XdgAppFolders>;

} // namespace

std::shared_ptr<AppFolders> AppFolders::current()
{
    return Slot::instance().get();
}

void AppFolders::setCurrent(std::shared_ptr<AppFolders> folders)
{
    Slot::instance().set(std::move(folders));
}
