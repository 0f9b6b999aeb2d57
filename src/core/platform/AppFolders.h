#pragma once

#include <memory>

#include <QString>

// The user's base folders for application files (freedesktop base directories). Each is an
// absolute path without a trailing slash; the program keeps its own files under "Slatebox"
// inside them. Nothing is created by asking. Calls may be made from any thread.
class AppFolders {
public:
    virtual ~AppFolders() = default;

    // XDG_DATA_HOME, or ~/.local/share.
    virtual QString dataHome() const = 0;
    // XDG_CACHE_HOME, or ~/.cache.
    virtual QString cacheHome() const = 0;
    // XDG_CONFIG_HOME, or ~/.config.
    virtual QString configHome() const = 0;

    // The folders every part of the program uses: the XDG ones unless replaced.
    // `setCurrent(nullptr)` brings the XDG ones back.
    static std::shared_ptr<AppFolders> current();
    static void setCurrent(std::shared_ptr<AppFolders> folders);
};
