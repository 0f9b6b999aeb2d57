#pragma once

#include <optional>

#include <QString>

// How a project's files merge when two clones changed the same file: the project's structured
// files by their records, every other text by lines. Pure functions, safe on any thread.
namespace ProjectMerge {

// The merged text of `path`, or nothing when the two sides' changes conflict.
std::optional<QString> mergeFile(const QString &path, const QString &base, const QString &ours,
                                 const QString &theirs);

} // namespace ProjectMerge
