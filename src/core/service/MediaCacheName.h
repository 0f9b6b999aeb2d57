#pragma once

#include <optional>

#include <QString>

// The file name a content address is cached under inside the media cache folder: the address's
// last non-empty ":" piece plus ".mp4". Kept apart from the downloads so the check that keeps
// a service-chosen address inside the folder can be exercised on its own.
namespace MediaCacheName {

// The longest file name, in bytes as the file system gets it, that Linux file systems hold.
inline constexpr qsizetype longestName = 255;

// Absent when that piece could name anything other than a plain file inside the folder ("/",
// "\", NUL, ".", "..", nothing), holds a control character, or makes a name too long to create.
std::optional<QString> forAddress(const QString &address);

} // namespace MediaCacheName
