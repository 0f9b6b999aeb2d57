/*
 * Keeps the process's file manager in one PlatformSlot whose default is FreedesktopFileManager;
 * current and setCurrent read and replace it.
 */
#include "core/platform/FileManager.h"

#include "core/platform/FreedesktopFileManager.h"
#include "core/platform/PlatformSlot.h"

namespace {

using Slot = PlatformSlot<FileManager, FreedesktopFileManager>;

} // namespace

std::shared_ptr<FileManager> FileManager::current()
{
    return Slot::instance().get();
}

void FileManager::setCurrent(std::shared_ptr<FileManager> fileManager)
{
    Slot::instance().set(std::move(fileManager));
}
