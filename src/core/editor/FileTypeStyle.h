#pragma once

#include <QString>
#include <QStringView>

#include "core/editor/FileTypeColour.h"

// The glyph and tint that mark a file's type in tabs and in the sidebar.
struct FileTypeStyle {
    QString symbol; // a symbol name ("doc", "photo", …)
    FileTypeColour colour = FileTypeColour::Secondary;

    bool operator==(const FileTypeStyle &) const = default;

    // Extensions are compared as written, so "shot.PNG" is a plain document. A path without an
    // extension is a cut when `isDeliverableFolder` says it is a deliverable's folder.
    static FileTypeStyle forPath(QStringView path, bool isDeliverableFolder);
};
