#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

// One running application per user and profile. The first launch listens on a local socket; a
// later launch hands its URLs (possibly none) to it and exits. A socket left behind by a crashed
// run is taken over.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    explicit SingleInstance(QString name, QObject *parent = nullptr);

    // Sends `urls` to the running instance of `name`. True when one took them.
    static bool handOff(const QString &name, const QList<QUrl> &urls, int timeoutMs = 3000);
    // Becomes the running instance. False when another one answers (hand off to it instead)
    // or the socket cannot be made.
    bool listen();

signals:
    // What a later launch handed over; an empty list asks to bring a window forward.
    void urlsReceived(const QList<QUrl> &urls);

private:
    void acceptConnections();
    // Collects one connection's URLs into `received` until the empty line that ends them.
    void readMessage(QLocalSocket *socket, QList<QUrl> &received);

    QString m_name;
    QLocalServer *m_server = nullptr;
};
