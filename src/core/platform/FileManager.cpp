#include "core/platform/FileManager.h"

#include "core/platform/FreedesktopFileManager.h"
#include "core/platform/PlatformSlot.h"

namespace {

PlatformSlot<FileManager, FreedesktopFileManager> &slot()
{
    static PlatformSlot<FileManager, FreedesktopFileManager> instance;
    return instance;
}

} // namespace

std::shared_ptr<FileManager> FileManager::current()
{
    return slot().get();
}

void FileManager::setCurrent(std::shared_ptr<FileManager> fileManager)
{
    slot().set(std::move(fileManager));
}
