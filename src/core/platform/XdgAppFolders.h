#pragma once

#include "core/platform/AppFolders.h"

// The folders the environment names (XDG variables honoured, the home folder's defaults
// otherwise), read afresh on every call.
class XdgAppFolders final : public AppFolders {
public:
    QString dataHome() const override;
    QString cacheHome() const override;
    QString configHome() const override;
};
