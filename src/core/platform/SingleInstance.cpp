#include "core/platform/SingleInstance.h"

#include <memory>
#include <optional>

#include <QLocalServer>
#include <QLocalSocket>

// The wire: each URL fully encoded on a line of its own, then an empty line; the running
// instance answers one byte once it has taken them.
namespace {

constexpr char acknowledgement = '\x06';
// A later launch hands over a handful of URLs; anything bigger is not one of ours.
constexpr qint64 maximumMessageBytes = 1 << 20;
// How long listen() waits for a running instance to answer before calling its socket stale.
constexpr int probeTimeoutMs = 500;

std::optional<QUrl> urlFromLine(const QByteArray &line)
{
    const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

bool someoneAnswers(const QString &name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    return probe.waitForConnected(probeTimeoutMs);
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

bool SingleInstance::handOff(const QString &name, const QList<QUrl> &urls, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QUrl &url : urls)
        message += url.toEncoded() + '\n';
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == acknowledgement;
}

bool SingleInstance::listen()
{
    if (m_server && m_server->isListening())
        return true;
    if (someoneAnswers(m_name))
        return false;
    // Nobody answered: whatever socket file is left belongs to a run that ended without
    // cleaning up.
    QLocalServer::removeServer(m_name);
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    return m_server->listen(m_name);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto received = std::make_shared<QList<QUrl>>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, received] { readMessage(socket, *received); });
        readMessage(socket, *received); // what arrived before the connection was taken
    }
}

void SingleInstance::readMessage(QLocalSocket *socket, QList<QUrl> &received)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().chopped(1);
        if (line.isEmpty()) {
            socket->putChar(acknowledgement);
            socket->disconnectFromServer();
            emit urlsReceived(received);
            received.clear();
            return;
        }
        if (const std::optional<QUrl> url = urlFromLine(line))
            received.append(*url);
    }
    if (socket->bytesAvailable() > maximumMessageBytes)
        socket->abort();
}
