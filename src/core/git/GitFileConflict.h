#pragma once

#include <QString>

// A file both sides of a merge changed in ways that do not combine: the three versions whole
// (an absent version is empty), so either side can be taken later and nothing is lost.
struct GitFileConflict {
    QString path;
    QString base;
    QString ours;
    QString theirs;

    bool operator==(const GitFileConflict &) const = default;
};
