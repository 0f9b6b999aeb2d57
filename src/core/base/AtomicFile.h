#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's contents all at once: the bytes go to a temporary file beside it, which is
// renamed over the file only when every byte reached the disk. A failure leaves the old file as
// it was and no temporary file behind.
namespace AtomicFile {

// Returns false on failure, with the file system's reason in `error` when given.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace AtomicFile
