/*
 * Keeps the program's Trash in one PlatformSlot typed with FreedesktopTrash, and both current and
 * setCurrent reach that same Slot::instance().
 */
#include "core/platform/Trash.h"

#include "core/platform/FreedesktopTrash.h"
#include "core/platform/PlatformSlot.h"

namespace {

using Slot = PlatformSlot<Trash, FreedesktopTrash>;

} // namespace

std::shared_ptr<Trash> Trash::current()
{
    return Slot::instance().get();
}

void Trash::setCurrent(std::shared_ptr<Trash> trash)
{
    Slot::instance().set(std::move(trash));
}
