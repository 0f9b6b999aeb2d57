#pragma once

#include <QString>

// Folders that hold the user's own data (chats, the media cache, a profile, recovery copies) are
// readable by their owner only (0700), whatever the umask of the process that made them.
namespace PrivateFolder {

// Makes `folder` exist with mode 0700. Every folder created on the way gets 0700 too, and every
// existing folder below `ownedFrom` down to `folder` is set to 0700, so one an earlier run made
// readable by others is closed. `ownedFrom` is the base folder the application's own folders
// live in (the XDG data folder, say); it and the folders above it keep their mode when they
// exist. Returns false when a folder cannot be made or its mode cannot be set.
bool make(const QString &folder, const QString &ownedFrom);

// The mode the files inside such a folder get.
inline constexpr unsigned fileMode = 0600;
inline constexpr unsigned folderMode = 0700;

} // namespace PrivateFolder
