// One running application per name: later launches hand their URLs to it over a local socket.
#include <chrono>
#include <cstdio>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include "core/platform/SingleInstance.h"
#include "support/FileMode.h"

using namespace std::chrono_literals;

namespace {

// Distinct per test function and per process, so parallel runs never meet.
QString uniqueName(const char *tag)
{
    return u"slatebox-test-%1-%2"_qs.arg(QCoreApplication::applicationPid()).arg(tag);
}

QString socketPath(const QString &name)
{
    return SingleInstance::socketPath(name);
}

// The hand-off blocks on the socket, so it runs on a thread of its own while the test's event
// loop serves the listening side.
bool handOffServed(const QString &name, const QList<QUrl> &urls)
{
    auto done = std::async(std::launch::async, [=] { return SingleInstance::handOff(name, urls); });
    QElapsedTimer clock;
    clock.start();
    while (done.wait_for(0ms) != std::future_status::ready && clock.elapsed() < 10000)
        QTest::qWait(5);
    return done.get();
}

// A socket file nobody listens on: what a crashed run leaves behind.
bool makeStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    qstrncpy(address.sun_path, encoded.constData(), sizeof(address.sun_path));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// Where QLocalServer puts a bare name: the temporary folder, where any user may take it first.
QString sharedTempPath(const QString &name)
{
    return QDir::tempPath() + u'/' + name;
}

// Another user's server at the bare name in the temporary folder: it takes whatever a launch
// sends and answers as the running instance would.
class Squatter : public QObject {
public:
    explicit Squatter(const QString &name)
    {
        QLocalServer::removeServer(sharedTempPath(name));
        m_server.setSocketOptions(QLocalServer::WorldAccessOption);
        m_listening = m_server.listen(sharedTempPath(name));
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    m_taken += socket->readAll();
                    socket->putChar('\x06');
                });
            }
        });
    }
    bool isListening() const { return m_listening; }
    int connections() const { return m_connections; }
    QByteArray taken() const { return m_taken; }

private:
    QLocalServer m_server;
    bool m_listening = false;
    int m_connections = 0;
    QByteArray m_taken;
};

// What this process writes to standard error while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    Q_DISABLE_COPY_MOVE(StandardErrorCapture)

    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

// A message of exactly `size` bytes: one URL padded to fit, then the empty line that ends it.
QByteArray messageOfSize(qsizetype size)
{
    const QByteArray start = "slatebox://open?pad=";
    return start + QByteArray(size - start.size() - 2, 'a') + "\n\n";
}

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT
private slots:
    void handedOffURLsArrive_data();
    void handedOffURLsArrive();
    void secondListenerIsRefused();
    void staleSocketIsTakenOver();
    void handOffWithNobodyListeningFailsFast();
    void malformedLinesAreDropped();
    void connectionWithoutMessageEmitsNothing();
    void squatterInTheSharedTempFolderChangesNothing();
    void messageSizeIsCapped_data();
    void messageSizeIsCapped();
    void failedListenIsReportedOnce();
    void onlyTheSameUserIsServed_data();
    void onlyTheSameUserIsServed();
    void socketLivesInAPrivateFolder();
};

void tst_SingleInstance::handedOffURLsArrive_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::newRow("bring forward") << QList<QUrl>{};
    QTest::newRow("one link") << QList<QUrl>{QUrl(u"slatebox://auth?code=x"_qs)};
    QTest::newRow("several, spaces and non-ASCII")
        << QList<QUrl>{QUrl(u"slatebox://open?project=alice/harbour"_qs),
                       QUrl(u"slatebox://open?title=The Harbour – ä"_qs),
                       QUrl::fromLocalFile(u"/tmp/a file\nwith newline"_qs)};
}

void tst_SingleInstance::handedOffURLsArrive()
{
    QFETCH(QList<QUrl>, urls);
    SingleInstance running(uniqueName("arrive"));
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::urlsReceived);

    QVERIFY(handOffServed(uniqueName("arrive"), urls));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).value<QList<QUrl>>(), urls);
    // Only the user may talk to it.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(socketPath(uniqueName("arrive"))).permissions() & others,
             QFileDevice::Permissions());
}

void tst_SingleInstance::secondListenerIsRefused()
{
    SingleInstance first(uniqueName("second"));
    QVERIFY(first.listen());
    SingleInstance second(uniqueName("second"));
    QVERIFY(!second.listen());

    // The first one still serves.
    QSignalSpy received(&first, &SingleInstance::urlsReceived);
    QVERIFY(handOffServed(uniqueName("second"), {}));
    QCOMPARE(received.size(), 1);
}

void tst_SingleInstance::staleSocketIsTakenOver()
{
    const QString name = uniqueName("stale");
    QFile::remove(socketPath(name));
    QVERIFY(makeStaleSocket(socketPath(name)));
    QVERIFY(QFileInfo::exists(socketPath(name)));

    SingleInstance running(name);
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::urlsReceived);
    QVERIFY(handOffServed(name, {QUrl(u"slatebox://auth?code=y"_qs)}));
    QCOMPARE(received.size(), 1);
}

void tst_SingleInstance::handOffWithNobodyListeningFailsFast()
{
    const QString name = uniqueName("nobody");
    QFile::remove(socketPath(name));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!SingleInstance::handOff(name, {QUrl(u"slatebox://auth?code=x"_qs)}));
    QVERIFY(makeStaleSocket(socketPath(name)));
    QVERIFY(!SingleInstance::handOff(name, {QUrl(u"slatebox://auth?code=x"_qs)}));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QFile::remove(socketPath(name));
}

void tst_SingleInstance::malformedLinesAreDropped()
{
    SingleInstance running(uniqueName("malformed"));
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::urlsReceived);

    QLocalSocket client;
    client.connectToServer(socketPath(uniqueName("malformed")));
    QVERIFY(client.waitForConnected(1000));
    // Written with its size: the garbage line holds a NUL byte.
    client.write(QByteArrayLiteral("slatebox://auth?code=1\n"
                                   "not a url at all\n"
                                   "relative/path\n"
                                   "http://[::1\n"
                                   "\xff\xfe\x00garbage\n"
                                   "slatebox://auth?code=2\n"
                                   "\n"));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).value<QList<QUrl>>(),
             (QList<QUrl>{QUrl(u"slatebox://auth?code=1"_qs), QUrl(u"slatebox://auth?code=2"_qs)}));
    QTRY_VERIFY(client.bytesAvailable() > 0 || client.waitForReadyRead(10));
    QCOMPARE(client.read(1), QByteArray("\x06"));
}

// A probe, or a launch that died mid-message, hands over nothing.
void tst_SingleInstance::connectionWithoutMessageEmitsNothing()
{
    SingleInstance running(uniqueName("silent"));
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::urlsReceived);
    {
        QLocalSocket client;
        client.connectToServer(socketPath(uniqueName("silent")));
        QVERIFY(client.waitForConnected(1000));
        client.write("slatebox://auth?code=unfinished");
        QVERIFY(client.waitForBytesWritten(1000));
        QTest::qWait(50);
    }
    QTest::qWait(50);
    QCOMPARE(received.size(), 0);
    QVERIFY(handOffServed(uniqueName("silent"), {}));
    QCOMPARE(received.size(), 1);
}

// Another user took the name where QLocalServer puts a bare one: this user's launches neither
// defer to it nor hand it their links.
void tst_SingleInstance::squatterInTheSharedTempFolderChangesNothing()
{
    const QString name = uniqueName("squatted");
    Squatter squatter(name);
    QVERIFY(squatter.isListening());
    const QList<QUrl> urls{QUrl(u"slatebox://auth?code=secret"_qs)};
    QVERIFY(!handOffServed(name, urls)); // nobody of ours runs yet

    SingleInstance running(name);
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::urlsReceived);
    QVERIFY(handOffServed(name, urls));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).value<QList<QUrl>>(), urls);
    QTest::qWait(20);
    QVERIFY2(!squatter.taken().contains("secret"), squatter.taken().constData());
    QFile::remove(sharedTempPath(name));
}

void tst_SingleInstance::messageSizeIsCapped_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("inPieces");
    QTest::addColumn<bool>("taken");
    QTest::newRow("at the limit") << qsizetype(16 * 1024) << false << true;
    QTest::newRow("a byte over") << qsizetype(16 * 1024 + 1) << false << false;
    QTest::newRow("far over, line by line") << qsizetype(2 * 1024 * 1024) << true << false;
}

// A message over the limit is dropped whole, without an answer, however it is cut up.
void tst_SingleInstance::messageSizeIsCapped()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, inPieces);
    QFETCH(bool, taken);
    const QString name = uniqueName("capped");
    SingleInstance running(name);
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::urlsReceived);

    // Sent from a thread of its own while the test's event loop serves the running side.
    QByteArray message;
    if (inPieces) {
        const QByteArray line = "slatebox://open?pad=" + QByteArray(1000, 'a') + '\n';
        while (message.size() < size)
            message += line;
        message += '\n';
    } else {
        message = messageOfSize(size);
    }
    auto answer = std::async(std::launch::async, [&] {
        QLocalSocket client;
        client.connectToServer(socketPath(name));
        if (!client.waitForConnected(2000))
            return QByteArray("not connected");
        for (qsizetype at = 0; at < message.size(); at += 4096) {
            client.write(message.mid(at, 4096));
            client.waitForBytesWritten(2000);
        }
        client.waitForReadyRead(2000);
        return client.read(1);
    });
    QElapsedTimer clock;
    clock.start();
    while (answer.wait_for(0ms) != std::future_status::ready && clock.elapsed() < 10000)
        QTest::qWait(5);
    QCOMPARE(answer.get(), taken ? QByteArray("\x06") : QByteArray());
    QCOMPARE(received.size(), taken ? 1 : 0);
}

// A socket that cannot be made (here: a path too long for one) is said once on standard error;
// the instance runs on by itself.
void tst_SingleInstance::failedListenIsReportedOnce()
{
    SingleInstance running(uniqueName("long") + QString(200, u'x'));
    StandardErrorCapture capture;
    QVERIFY(!running.listen());
    QVERIFY(!running.listen());
    const QByteArray text = capture.text();
    QCOMPARE(text.count('\n'), 1);
    QVERIFY2(text.startsWith("slatebox: "), text.constData());
}

void tst_SingleInstance::onlyTheSameUserIsServed_data()
{
    QTest::addColumn<int>("userOffset"); // from this process's user; -1: none could be read
    QTest::addColumn<bool>("served");
    QTest::newRow("this user") << 0 << true;
    QTest::newRow("another user") << 1 << false;
    QTest::newRow("root for a user") << -int(::geteuid()) << (::geteuid() == 0);
    QTest::newRow("unreadable") << -1 << false;
}

// A connection from another user is dropped before a byte of it is read.
void tst_SingleInstance::onlyTheSameUserIsServed()
{
    QFETCH(int, userOffset);
    QFETCH(bool, served);
    const QString name = uniqueName("peer");
    SingleInstance running(name);
    QVERIFY(running.listen());
    int asked = 0;
    running.setPeerUserReader([&](qintptr descriptor) -> std::optional<uint> {
        ++asked;
        if (descriptor < 0 || userOffset == -1)
            return std::nullopt;
        return uint(int(::geteuid()) + userOffset);
    });
    QSignalSpy received(&running, &SingleInstance::urlsReceived);

    QCOMPARE(handOffServed(name, {QUrl(u"slatebox://auth?code=z"_qs)}), served);
    QCOMPARE(asked, 1);
    QCOMPARE(received.size(), served ? 1 : 0);
}

// $XDG_RUNTIME_DIR when it is set and private; else a folder of our own in the temporary folder,
// used only when it is a real folder of this user's that others cannot enter.
void tst_SingleInstance::socketLivesInAPrivateFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray temp = qgetenv("TMPDIR");
    auto restore = qScopeGuard([runtime, temp] {
        runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
        temp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", temp);
    });
    QTemporaryDir scratch; // made 0700, as a session's runtime folder is
    QVERIFY(scratch.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(scratch.path()));
    QCOMPARE(SingleInstance::socketPath(u"n"_qs), scratch.path() + u"/n"_qs);

    qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    const QString own = scratch.filePath(u"slatebox-"_qs + QString::number(::geteuid()));
    const QString open = scratch.filePath(u"open"_qs);
    QVERIFY(QDir().mkpath(open));
    QVERIFY(
        QFile::setPermissions(open, QFile::permissions(open) | QFile::ReadOther | QFile::ExeOther));
    for (const QByteArray &value :
         {QByteArray(), QByteArray("relative/run"), QFile::encodeName(open)}) {
        if (value.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", value);
        QCOMPARE(SingleInstance::socketPath(u"n"_qs), own + u"/n"_qs);
        QCOMPARE(QString::number(fileMode(own), 8), u"700"_qs);
    }
    // A running instance can be found there, too.
    {
        SingleInstance running(uniqueName("fallback"));
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::urlsReceived);
        QVERIFY(handOffServed(uniqueName("fallback"), {}));
        QCOMPARE(received.size(), 1);
    }

    // Someone made the name first, as a link to a folder of theirs: no socket there at all.
    QVERIFY(QDir(own).removeRecursively());
    QVERIFY(QFile::link(open, own));
    QCOMPARE(SingleInstance::socketPath(u"n"_qs), QString());
    SingleInstance refused(uniqueName("planted"));
    StandardErrorCapture capture;
    QVERIFY(!refused.listen());
    QVERIFY(!SingleInstance::handOff(uniqueName("planted"), {}));
    QCOMPARE(capture.text().count('\n'), 1);
    QCOMPARE(QDir(open).entryList(QDir::System | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
