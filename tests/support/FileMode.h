#pragma once

#include <sys/stat.h>

#include <QFile>
#include <QString>

// The permission bits of `path` (0700, 0644, …), or -1 when it cannot be read.
inline int fileMode(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}

// Sets the process's umask for a scope: folders and files made meanwhile get what a user whose
// umask lets everyone read would get.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask)
        : m_before(::umask(mask))
    {
    }
    ~UmaskScope() { ::umask(m_before); }
    UmaskScope(const UmaskScope &) = delete;
    UmaskScope &operator=(const UmaskScope &) = delete;

private:
    mode_t m_before;
};
