#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A loopback git host that accepts every connection and never answers: what a remote looks like
// whose machine hangs. Each connection is held open until release() or destruction, which close
// them, so a transfer still waiting on one ends there instead of outliving the test.
class StalledRemote {
public:
    StalledRemote()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_held.append(socket);
        });
    }
    ~StalledRemote() { release(); }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString url(const QString &path) const
    {
        return u"http://127.0.0.1:"_qs + QString::number(m_server.serverPort()) + u'/' + path;
    }
    int connections() const { return int(m_held.size()); }

    void release()
    {
        for (QTcpSocket *socket : std::as_const(m_held)) {
            socket->abort();
            socket->deleteLater();
        }
        m_held.clear();
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_held;
};
