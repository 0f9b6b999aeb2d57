#include "core/platform/Trash.h"

#include "core/platform/FreedesktopTrash.h"
#include "core/platform/PlatformSlot.h"

namespace {

PlatformSlot<Trash, FreedesktopTrash> &slot()
{
    static PlatformSlot<Trash, FreedesktopTrash> instance;
    return instance;
}

} // namespace

std::shared_ptr<Trash> Trash::current()
{
    return slot().get();
}

void Trash::setCurrent(std::shared_ptr<Trash> trash)
{
    slot().set(std::move(trash));
}
