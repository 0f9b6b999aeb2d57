// One running application per name: later launches hand their URLs to it over a local socket.
#include <chrono>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include "core/platform/SingleInstance.h"

using namespace std::chrono_literals;

namespace {

// Distinct per test function and per process, so parallel runs never meet.
QString uniqueName(const char *tag)
{
    return u"slatebox-test-%1-%2"_qs.arg(QCoreApplication::applicationPid()).arg(tag);
}

QString socketPath(const QString &name)
{
    return QDir::tempPath() + u'/' + name;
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
    client.connectToServer(uniqueName("malformed"));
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
        client.connectToServer(uniqueName("silent"));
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

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
