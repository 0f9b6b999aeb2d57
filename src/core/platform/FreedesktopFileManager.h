#pragma once

#include "core/platform/FileManager.h"

// Asks org.freedesktop.FileManager1 on the session bus to open a window with the item selected;
// without such a service (or a bus), opens the folder that holds the item.
class FreedesktopFileManager final : public FileManager {
public:
    void reveal(const QString &absolutePath) override;
};
