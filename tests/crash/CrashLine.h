#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QString>

// One line to the driver, written straight to the descriptor: nothing of it waits in a buffer
// when the process is killed right after.
inline void announce(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}
