#pragma once

#include "core/platform/AppFolders.h"

// The base folders of an isolated profile: "data", "cache" and "config" inside its folder, so
// nothing of the run lands in the user's XDG folders.
class ProfileAppFolders final : public AppFolders {
public:
    // `profileFolder` is absolute.
    explicit ProfileAppFolders(QString profileFolder);

    QString dataHome() const override;
    QString cacheHome() const override;
    QString configHome() const override;

private:
    QString m_folder;
};
