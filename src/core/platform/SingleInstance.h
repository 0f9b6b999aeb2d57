#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

// One running application per user and profile. The first launch listens on a local socket; a
// later launch hands its URLs (possibly none) to it and exits. A socket left behind by a crashed
// run is taken over.
//
// The socket lives in a folder only its user can enter ($XDG_RUNTIME_DIR, or a 0700 folder of
// our own), never at a bare name in /tmp where another user could take the name first. A
// connection is served only when it comes from the same user, and only a whole message within
// InputLimits::handOffMessageBytes is acted on.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // The user id at the other end of a connected socket (SO_PEERCRED), if it can be read.
    using PeerUserReader = std::function<std::optional<uint>(qintptr socketDescriptor)>;

    explicit SingleInstance(QString name, QObject *parent = nullptr);

    // The absolute path of the socket of `name`, or empty when no private folder can be had.
    static QString socketPath(const QString &name);
    // Sends `urls` to the running instance of `name`. True when one took them.
    static bool handOff(const QString &name, const QList<QUrl> &urls, int timeoutMs = 3000);
    // Becomes the running instance. False when another one answers (hand off to it instead) or
    // the socket cannot be made; the latter is reported once on standard error, and the caller
    // runs on as an instance nobody can hand off to.
    bool listen();

    // Replaces how the user at the other end of a connection is read; for tests.
    void setPeerUserReader(PeerUserReader reader);

signals:
    // What a later launch handed over; an empty list asks to bring a window forward.
    void urlsReceived(const QList<QUrl> &urls);

private:
    void acceptConnections();
    bool isSameUser(QLocalSocket *socket) const;
    // Collects one connection's bytes into `message` until the empty line that ends it.
    void readMessage(QLocalSocket *socket, QByteArray &message);
    void reportListenFailure(const QString &reason);

    QString m_name;
    QLocalServer *m_server = nullptr;
    PeerUserReader m_peerUser;
    bool m_reportedFailure = false;
};
