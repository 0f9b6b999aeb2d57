#pragma once

#include <functional>
#include <optional>

#include <QString>

// Merges one text file that both sides changed since their common ancestor: the merged text, or
// nothing when the changes conflict. Called on the thread that runs the merge.
using GitFileMerger = std::function<std::optional<QString>(
    const QString &path, const QString &base, const QString &ours, const QString &theirs)>;
