#pragma once

#include <QString>

// What the user chose in the export sheet.
struct CutExportOptions {
    enum class Format { MltProject, Edl };
    // A shot without a rendered take: a slate of its length, or no export at all.
    enum class MissingTakes { Gap, Stop };
    // The takes' files copied into a folder beside the export, or pointed at in the media cache.
    enum class Media { Copy, Reference };

    Format format = Format::MltProject;
    QString path;
    MissingTakes missingTakes = MissingTakes::Gap;
    Media media = Media::Copy;

    bool operator==(const CutExportOptions &) const = default;
};
