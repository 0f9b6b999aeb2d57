#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's contents all at once: the bytes go to a temporary file beside it, which is
// renamed over the file only when every byte reached the disk. A failure leaves the old file as
// it was and no temporary file behind.
namespace AtomicFile {

// Returns false on failure, with the file system's reason in `error` when given.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// As `write`, but the file is left readable and writable by its owner only (0600), whatever the
// umask and whatever mode the file had: for the user's own data (chats, recovery copies).
bool writePrivate(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// As `write`, but the temporary file is made in `scratchFolder` (on the file system of `path`)
// instead of beside the file. For a git working tree: a temporary file that a killed process
// left beside the file would be staged and committed by the next save, while one left in the
// repository's own folder is never seen. A symbolic link is written through, as `write` does.
bool writeStagedIn(const QString &scratchFolder, const QString &path, const QByteArray &bytes,
                   QString *error = nullptr);

// Removes the temporary files a process killed in the middle of `write` left beside `path`
// (named after it with a dot and six characters). Only for a file no other process writes.
// Returns how many went.
int removeLeftovers(const QString &path);

} // namespace AtomicFile
