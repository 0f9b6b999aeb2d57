#include "core/platform/AppFolders.h"

#include "core/platform/PlatformSlot.h"
#include "core/platform/XdgAppFolders.h"

namespace {

PlatformSlot<AppFolders, XdgAppFolders> &slot()
{
    static PlatformSlot<AppFolders, XdgAppFolders> instance;
    return instance;
}

} // namespace

std::shared_ptr<AppFolders> AppFolders::current()
{
    return slot().get();
}

void AppFolders::setCurrent(std::shared_ptr<AppFolders> folders)
{
    slot().set(std::move(folders));
}
