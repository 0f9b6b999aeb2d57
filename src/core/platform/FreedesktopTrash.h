#pragma once

#include "core/platform/Trash.h"

// The home trash of the freedesktop specification ("$XDG_DATA_HOME/Trash"), or a volume's own
// trash for items on another volume, through QFile::moveToTrash.
class FreedesktopTrash final : public Trash {
public:
    void moveToTrash(const QString &absolutePath) override;
};
