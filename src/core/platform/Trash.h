#pragma once

#include <memory>

#include <QString>

// The user's Trash.
class Trash {
public:
    virtual ~Trash() = default;

    // Moves a file or folder (a symbolic link itself, not its target) to the Trash. Throws
    // ProjectError when the item could not be trashed; the item is then where it was, never
    // deleted.
    virtual void moveToTrash(const QString &absolutePath) = 0;

    // The Trash every part of the program uses: the freedesktop one unless replaced.
    // `setCurrent(nullptr)` brings the freedesktop one back.
    static std::shared_ptr<Trash> current();
    static void setCurrent(std::shared_ptr<Trash> trash);
};
