#pragma once

#include <QList>
#include <QString>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback port whose listener never accepts and whose queue is already full: the kernel drops
// every further connection attempt, so a connect() to it waits as for a host that is down.
class FullListener {
public:
    FullListener() = default;
    ~FullListener()
    {
        for (int fd : std::as_const(m_fds))
            ::close(fd);
    }
    Q_DISABLE_COPY_MOVE(FullListener)

    bool listen()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0)
            return false;
        m_fds.append(listener);
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(listener, 0) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        // A backlog of 0 holds one connection; the second one makes sure the queue is full.
        for (int i = 0; i < 2; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (client < 0)
                return false;
            m_fds.append(client);
            ::connect(client, reinterpret_cast<sockaddr *>(&address), length);
        }
        return true;
    }

    QString url(const QString &path) const
    {
        return u"http://127.0.0.1:"_qs + QString::number(m_port) + u'/' + path;
    }

private:
    QList<int> m_fds;
    quint16 m_port = 0;
};
