#include "core/platform/SingleInstance.h"

#include <cstdio>
#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "core/base/InputLimits.h"

// The wire: each URL fully encoded on a line of its own, then an empty line; the running
// instance answers one byte once it has taken them.
namespace {

constexpr char acknowledgement = '\x06';
// How long listen() waits for a running instance to answer before calling its socket stale.
constexpr int probeTimeoutMs = 500;
// A later launch writes its message at once; a connection still open after this is dropped.
constexpr int connectionTimeoutMs = 10000;

std::optional<QUrl> urlFromLine(const QByteArray &line)
{
    const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

bool someoneAnswers(const QString &path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    return probe.waitForConnected(probeTimeoutMs);
}

// A real folder (not a link) owned by this user.
bool isOwnFolder(const QByteArray &path, struct stat &status)
{
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid();
}

// A folder only this user can enter: one of ours, closed to group and others.
bool isPrivateFolder(const QString &path)
{
    struct stat status {};
    return isOwnFolder(QFile::encodeName(path), status) && (status.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR when it is what it should be; else a folder of our own in the temporary
// folder. Anyone may have made that name first, so it is used only when it is a real folder of
// this user's (closed to others if it was not). Empty when neither will do.
QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString own = QDir::tempPath() + u"/slatebox-"_qs + QString::number(::geteuid());
    const QByteArray encoded = QFile::encodeName(own);
    ::mkdir(encoded.constData(), 0700);
    struct stat status {};
    if (isOwnFolder(encoded, status) && (status.st_mode & 077) != 0)
        ::chmod(encoded.constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

std::optional<uint> readPeerUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) !=
        0)
        return std::nullopt;
    return credentials.uid;
}

// Where the message in `bytes` ends (the index of its closing empty line), if it is all there.
std::optional<qsizetype> endOfMessage(const QByteArray &bytes)
{
    if (bytes.startsWith('\n'))
        return 0;
    const qsizetype end = bytes.indexOf("\n\n");
    if (end < 0)
        return std::nullopt;
    return end + 1;
}

QList<QUrl> urlsIn(const QByteArray &lines)
{
    QList<QUrl> urls;
    for (const QByteArray &line : lines.split('\n')) {
        if (const std::optional<QUrl> url = urlFromLine(line))
            urls.append(*url);
    }
    return urls;
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_peerUser(readPeerUser)
{
}

QString SingleInstance::socketPath(const QString &name)
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + name;
}

bool SingleInstance::handOff(const QString &name, const QList<QUrl> &urls, int timeoutMs)
{
    const QString path = socketPath(name);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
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
    const QString path = socketPath(m_name);
    if (path.isEmpty()) {
        reportListenFailure(u"no folder only this user can enter for its socket"_qs);
        return false;
    }
    if (someoneAnswers(path))
        return false;
    // Nobody answered: whatever socket file is left belongs to a run that ended without
    // cleaning up.
    QLocalServer::removeServer(path);
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    if (m_server->listen(path))
        return true;
    reportListenFailure(path + u": "_qs + m_server->errorString());
    return false;
}

void SingleInstance::setPeerUserReader(PeerUserReader reader)
{
    m_peerUser = std::move(reader);
}

void SingleInstance::reportListenFailure(const QString &reason)
{
    if (std::exchange(m_reportedFailure, true))
        return;
    const QByteArray line = "slatebox: later launches cannot reach this one (" +
                            reason.toLocal8Bit() + "); it runs on by itself\n";
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

bool SingleInstance::isSameUser(QLocalSocket *socket) const
{
    const std::optional<uint> user = m_peerUser(socket->socketDescriptor());
    return user && *user == ::geteuid();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(connectionTimeoutMs, socket, &QLocalSocket::abort);
        auto message = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, message] { readMessage(socket, *message); });
        readMessage(socket, *message); // what arrived before the connection was taken
    }
}

void SingleInstance::readMessage(QLocalSocket *socket, QByteArray &message)
{
    // One byte past the limit is enough to know a message is too long.
    message += socket->read(InputLimits::handOffMessageBytes + 1 - message.size());
    const std::optional<qsizetype> end = endOfMessage(message);
    if (!end || *end >= InputLimits::handOffMessageBytes) {
        if (message.size() > InputLimits::handOffMessageBytes) {
            message.clear();
            socket->abort();
        }
        return;
    }
    const QList<QUrl> urls = urlsIn(message.left(*end));
    message.clear();
    socket->putChar(acknowledgement);
    socket->disconnectFromServer();
    emit urlsReceived(urls);
}
