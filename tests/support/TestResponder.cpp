/*
 * Implements the scripted HTTP server. accept() wires each incoming socket to readFrom(), which
 * buffers bytes on the socket until the head and the Content-Length body have arrived, then
 * records the request and passes it to answer(). answer() takes the next queued response, or else
 * the handler's, or else a 599, and writes the head and body. writePieces() then sends any pieces
 * on timers, and finish() closes or aborts the connection. m_openAnswers rises once per answered
 * request and falls once, either in finish() or when a timer finds the client gone.
 */
#include "support/TestResponder.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Any status not listed here, such as the 599 used below, still gets a non-empty reason phrase.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The buffered bytes of one connection, until a whole request has arrived.
const char *const BufferProperty = "testResponderBuffer";

} // namespace

TestResponder::Response TestResponder::Response::json(int status, const QByteArray &body)
{
    Response response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}};
    response.body = body;
    return response;
}

// The status stays 200 and the body stays empty, so all content arrives as pieces. For example,
// lines({"a","b"}, 50) writes "a\n" 50 ms after the head and "b\n" 50 ms after that.
TestResponder::Response TestResponder::Response::lines(const QList<QByteArray> &lines, int pauseMs,
                                                       const QByteArray &contentType)
{
    Response response;
    response.headers = {{"Content-Type", contentType}};
    for (const QByteArray &line : lines)
        response.pieces.append({line + '\n', pauseMs});
    return response;
}

TestResponder::Response TestResponder::Response::dropped()
{
    Response response;
    response.dropWithoutAnswer = true;
    return response;
}

std::optional<QByteArray> TestResponder::Request::header(const QByteArray &name) const
{
    // The scan is linear and the first match wins, so later duplicates of a header are never
    // returned.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QByteArray TestResponder::Request::path() const
{
    // For "/v1/x?a=1" the path is "/v1/x" and the query is "a=1". A target ending in "?" gives an
    // empty query.
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray TestResponder::Request::query() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

TestResponder::TestResponder(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestResponder::accept);
}

TestResponder::~TestResponder() = default;

bool TestResponder::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

quint16 TestResponder::port() const
{
    return m_server.serverPort();
}

QUrl TestResponder::url(const QString &path) const
{
    return QUrl(u"http://"_qs + m_server.serverAddress().toString() + u':' +
                QString::number(port()) + path);
}

void TestResponder::enqueue(Response response)
{
    m_queue.enqueue(std::move(response));
}

void TestResponder::setHandler(std::function<Response(const Request &)> handler)
{
    m_handler = std::move(handler);
}

void TestResponder::accept()
{
    // The loop drains every pending connection. Each socket is parented to the responder, so it is
    // destroyed along with it.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Data buffered before the readyRead connection was made would raise no signal, so it is
        // read here.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void TestResponder::readFrom(QTcpSocket *socket)
{
    // Only one request per connection is parsed. Bytes arriving after it has been answered are
    // drained and discarded.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // The socket property accumulates across readyRead calls until the blank line that ends the
    // head shows up.
    QByteArray buffer = socket->property(BufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(BufferProperty, buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    Request request;
    // Splitting on '\n' and then trimming each line also removes the '\r' of CRLF.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines with no colon, or with nothing before it, are skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // Example: if headEnd is 100 and Content-Length is 10, the buffer needs at least 114 bytes. A
    // request without Content-Length counts as having an empty body.
    if (buffer.size() - (headEnd + 4) < contentLength)
        return; // the body is still on its way
    request.body = buffer.mid(headEnd + 4, contentLength);
    // The socket is marked before the signal and the answer run, so any later bytes are drained
    // rather than parsed as a second request.
    socket->setProperty("answered", true);
    m_requests.append(request);
    emit requestReceived();
    answer(socket, request);
}

void TestResponder::answer(QTcpSocket *socket, const Request &request)
{
    Response response;
    if (!m_queue.isEmpty())
        response = m_queue.dequeue();
    else if (m_handler)
        response = m_handler(request);
    else
        response = Response::json(599, R"({"error":"no scripted response"})");

    // This count is undone exactly once, either in finish() or in writePieces' branch for a client
    // that has gone.
    ++m_openAnswers;
    if (response.dropWithoutAnswer) {
        finish(socket, true);
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // With pieces there is no Content-Length, and the client learns the end from the close
    // announced by "Connection: close".
    if (response.pieces.isEmpty())
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + response.body);
    // Called even when there are no pieces, so every written answer ends through finish().
    writePieces(socket, std::move(response), 0);
}

void TestResponder::writePieces(QTcpSocket *socket, Response response, qsizetype next)
{
    if (next >= response.pieces.size()) {
        finish(socket, response.dropAtEnd);
        return;
    }
    const int pause = response.pieces.at(next).pauseMsBefore;
    // The QPointer guards against the socket being deleted, for example by deleteLater after a
    // disconnect, before the timer fires.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(pause, this, [this, guarded, response = std::move(response), next]() {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) {
            --m_openAnswers;
            return; // the client went away
        }
        guarded->write(response.pieces.at(next).data);
        guarded->flush();
        // Each piece is scheduled only after the previous one has been written, so the pauses fall
        // between pieces. A pause of 0 still defers to the event loop.
        writePieces(guarded, response, next + 1);
    });
}

void TestResponder::finish(QTcpSocket *socket, bool drop)
{
    --m_openAnswers;
    if (drop) {
        // abort() drops any unwritten data and closes at once, which gives the client an abrupt
        // end rather than a clean one.
        socket->abort();
        socket->deleteLater();
        return;
    }
    // disconnectFromHost() closes only after pending writes are sent. The disconnected connection
    // set up in accept() then deletes the socket.
    socket->disconnectFromHost();
}
