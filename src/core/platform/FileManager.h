#pragma once

#include <memory>

#include <QString>

// The desktop's file manager.
class FileManager {
public:
    virtual ~FileManager() = default;

    // Shows the item in a file manager window; returns before the window is up.
    virtual void reveal(const QString &absolutePath) = 0;

    // The file manager every part of the program uses: the freedesktop one unless replaced.
    // `setCurrent(nullptr)` brings the freedesktop one back.
    static std::shared_ptr<FileManager> current();
    static void setCurrent(std::shared_ptr<FileManager> fileManager);
};
