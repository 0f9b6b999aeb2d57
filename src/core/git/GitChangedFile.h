#pragma once

#include <QString>

// A file that a merge from origin changed in the working tree: its new text, or its absence.
struct GitChangedFile {
    QString path;
    bool deleted = false;
    // A binary file's text is empty: its bytes are on disk, not here.
    bool isBinary = false;
    QString text;

    bool operator==(const GitChangedFile &) const = default;
};
