// Command line, data folder and port failures, and state that survives a restart.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TestGit.h"
#include "TestHttp.h"
#include "support/ServerProcess.h"

namespace {

// What runToExit saw of a finished server. code stays -1 when the process was killed after the
// timeout or ended by a crash, so checks such as code > 0 fail in both cases.
struct Exit {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the server with `arguments` and expects it to give up on its own.
Exit runToExit(const QStringList &arguments)
{
    QProcess process;
    // The binary comes from SLATEBOX_SERVER_BINARY. When it is unset the program path is empty,
    // the process never runs, and the caller gets the default Exit.
    process.start(qEnvironmentVariable("SLATEBOX_SERVER_BINARY"), arguments);
    Exit exit;
    // Ten seconds is the most a refusing server may take. A server still running then is killed
    // and its output is dropped.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return exit;
    }
    // A crash is reported through exitStatus, not exitCode, so it becomes -1 instead of passing as
    // a deliberate nonzero exit.
    exit.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    exit.out = process.readAllStandardOutput();
    exit.err = process.readAllStandardError();
    return exit;
}

// A client socket that blocks on every call, with a 10-second limit for reads.
class BlockingSocket {
public:
    BlockingSocket() = default;
    ~BlockingSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted so that only one object ever closes a given descriptor. The vector below
    // default-constructs its sockets in place and needs no copies.
    BlockingSocket(const BlockingSocket &) = delete;
    BlockingSocket &operator=(const BlockingSocket &) = delete;

    bool connectTo(int port)
    {
        // SOCK_CLOEXEC keeps the descriptor from being inherited by child processes the test
        // starts.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The receive timeout makes receive() return empty after 10 seconds of silence instead of
        // hanging the test. A failed socket() is caught by the m_fd check below.
        const timeval timeout{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // m_fd is checked first, so connect is never called on -1.
        return m_fd >= 0 &&
               ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    bool send(const QByteArray &bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into a -1 return instead of a SIGPIPE
        // that would end the test process. A short write also counts as failure.
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) ==
               ssize_t(bytes.size());
    }
    QByteArray receive()
    {
        char buffer[512];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        // A single recv of at most 512 bytes is enough for the status line the test checks. An
        // error, a timeout or a closed connection all give an empty array.
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }

private:
    int m_fd = -1;
};

} // namespace

class tst_ServerStartup : public QObject {
    Q_OBJECT

private slots:
    void refusesBadCommandLine_data();
    void refusesBadCommandLine();
    void seedsUsersFromEnvironment_data();
    void seedsUsersFromEnvironment();
    void refusesBadUsersFromEnvironment_data();
    void refusesBadUsersFromEnvironment();
    void refusesBusyPort();
    void refusesDataFolderInUse();
    void refusesUnusableDataFolder();
    void printsPortFirstAndServes();
    void restartKeepsAccountsProjectsAndRepositories();
    void servesManyOpenConnectionsAtOnce();
};

void tst_ServerStartup::refusesBadCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // This test never creates the folder; each row must be refused because of its arguments alone.
    const QString data = QDir::tempPath() + u"/slatebox-startup-unused"_qs;
    QTest::newRow("unknown flag") << QStringList{u"--data"_qs, data, u"--verbose"_qs}
                                  << u"unknown option \"--verbose\""_qs;
    QTest::newRow("no data folder") << QStringList{u"--port"_qs, u"0"_qs} << u"--data DIR"_qs;
    QTest::newRow("data without value") << QStringList{u"--data"_qs} << u"--data needs a value"_qs;
    QTest::newRow("port not a number")
        << QStringList{u"--data"_qs, data, u"--port"_qs, u"http"_qs} << u"--port must be"_qs;
    QTest::newRow("port out of range")
        << QStringList{u"--data"_qs, data, u"--port"_qs, u"70000"_qs} << u"--port must be"_qs;
    QTest::newRow("user handle unsafe")
        << QStringList{u"--data"_qs, data, u"--user"_qs, u"../x=token1234"_qs} << u"--user"_qs;
    QTest::newRow("user without token")
        << QStringList{u"--data"_qs, data, u"--user"_qs, u"alice"_qs} << u"--user alice"_qs;
    // --test-hooks is a switch, so giving it a value with = must be refused.
    QTest::newRow("flag value on a switch")
        << QStringList{u"--data"_qs, data, u"--test-hooks=1"_qs} << u"takes no value"_qs;
}

void tst_ServerStartup::refusesBadCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Exit exit = runToExit(arguments);
    // A refusal needs all of these: a positive exit code, nothing on stdout, and exactly one
    // stderr line that starts with the program name and contains the row's message.
    QVERIFY(exit.code > 0);
    QVERIFY(exit.out.isEmpty());
    const QString err = QString::fromLocal8Bit(exit.err);
    QCOMPARE(err.count(u'\n'), 1); // one line
    QVERIFY2(err.startsWith(u"slatebox-server: "_qs), qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
}

void tst_ServerStartup::seedsUsersFromEnvironment_data()
{
    QTest::addColumn<QString>("users");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("one") << u"envuser=env-token-1234"_qs << QStringList{u"env-token-1234"_qs};
    // The surrounding spaces and the comma separator must be tolerated, and both entries must be
    // seeded.
    QTest::newRow("two, spaced and comma'd")
        << u" first=token-first-1 , second=token-second-2"_qs
        << QStringList{u"token-first-1"_qs, u"token-second-2"_qs};
}

// SLATEBOX_SERVER_USERS seeds accounts as --user does, so a script can keep the token off the
// command line (and out of the process list).
void tst_ServerStartup::seedsUsersFromEnvironment()
{
    QFETCH(QString, users);
    QFETCH(QStringList, tokens);
    qputenv("SLATEBOX_SERVER_USERS", users.toUtf8());
    ServerProcess server;
    const bool started = server.start();
    // The variable is removed before the QVERIFY, because a failing QVERIFY returns at once and
    // would leave the variable set for later tests.
    qunsetenv("SLATEBOX_SERVER_USERS");
    QVERIFY2(started, qPrintable(server.errorString()));
    // Each seeded token must authenticate on its own connection, which v1/me shows with 200.
    for (const QString &token : tokens) {
        TestHttp http(server.baseUrl());
        http.setToken(token);
        QCOMPARE(http.get(u"v1/me"_qs).status, 200);
    }
}

void tst_ServerStartup::refusesBadUsersFromEnvironment_data()
{
    QTest::addColumn<QString>("users");
    QTest::addColumn<QString>("message");
    QTest::newRow("unsafe handle") << u"../x=token1234"_qs << u"SLATEBOX_SERVER_USERS needs"_qs;
    QTest::newRow("no token") << u"alice"_qs << u"SLATEBOX_SERVER_USERS: alice needs a token"_qs;
    // A token that is present but short gets the same message as a missing one.
    QTest::newRow("short token") << u"alice=short"_qs
                                 << u"SLATEBOX_SERVER_USERS: alice needs a token"_qs;
}

void tst_ServerStartup::refusesBadUsersFromEnvironment()
{
    QFETCH(QString, users);
    QFETCH(QString, message);
    // A real, empty data folder and port 0 leave the variable as the only thing that can be
    // refused.
    QTemporaryDir data;
    qputenv("SLATEBOX_SERVER_USERS", users.toUtf8());
    const Exit exit = runToExit({u"--data"_qs, data.path(), u"--port"_qs, u"0"_qs});
    // The variable is unset before any check for the same reason as in seedsUsersFromEnvironment.
    qunsetenv("SLATEBOX_SERVER_USERS");
    QVERIFY(exit.code > 0);
    QVERIFY(exit.out.isEmpty());
    const QString err = QString::fromLocal8Bit(exit.err);
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.contains(message), qPrintable(err));
}

void tst_ServerStartup::refusesBusyPort()
{
    ServerProcess first;
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    // The second server gets its own data folder, so the port is the only conflict between the two
    // servers.
    QTemporaryDir data;
    const Exit exit =
        runToExit({u"--data"_qs, data.path(), u"--port"_qs, QString::number(first.port())});
    QVERIFY(exit.code > 0);
    const QString err = QString::fromLocal8Bit(exit.err);
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.contains(u"busy"_qs), qPrintable(err));
    // The refusal must not disturb the server that already holds the port.
    QVERIFY(first.isRunning());
}

void tst_ServerStartup::refusesDataFolderInUse()
{
    ServerProcess first;
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    // The second server gets port 0 and the first server's folder, so the folder is the only
    // conflict.
    const Exit exit = runToExit({u"--data"_qs, first.dataDir(), u"--port"_qs, u"0"_qs});
    QVERIFY(exit.code > 0);
    const QString err = QString::fromLocal8Bit(exit.err);
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.contains(u"another slatebox-server is using it"_qs), qPrintable(err));

    // Once the first has stopped (it leaves its lock file behind), the folder is free again.
    first.stop();
    QVERIFY2(first.restart(), qPrintable(first.errorString()));
}

void tst_ServerStartup::refusesUnusableDataFolder()
{
    QTemporaryDir scratch;
    QFile file(scratch.filePath(u"plain-file"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // A database file that is no database.
    const QString corrupt = scratch.filePath(u"corrupt"_qs);
    QVERIFY(QDir().mkpath(corrupt));
    QFile database(corrupt + u"/slatebox.db"_qs);
    QVERIFY(database.open(QIODevice::WriteOnly));
    // Writing 4096 bytes of 'x' gives a file that exists and is not empty but holds no database.
    database.write(QByteArray(4096, 'x'));
    database.close();

    for (const QString &dir :
         QStringList{file.fileName(), file.fileName() + u"/below"_qs, corrupt}) {
        const Exit exit = runToExit({u"--data"_qs, dir, u"--port"_qs, u"0"_qs});
        QVERIFY(exit.code > 0);
        const QString err = QString::fromLocal8Bit(exit.err);
        QCOMPARE(err.count(u'\n'), 1);
        QVERIFY2(err.contains(u"cannot use data folder"_qs), qPrintable(err));
        // stdout stays empty, so the failure must come before the server prints anything there.
        QVERIFY(exit.out.isEmpty());
    }
}

void tst_ServerStartup::printsPortFirstAndServes()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.port() > 0);
    // An unknown route must get a 404 with an error body. After a successful start, the database
    // file must exist in the data folder.
    const auto reply = TestHttp(server.baseUrl()).get(u"v1/no-such-thing"_qs);
    QCOMPARE(reply.status, 404);
    QVERIFY(!reply.error().isEmpty());
    QVERIFY(QFile::exists(server.dataDir() + u"/slatebox.db"_qs));
}

void tst_ServerStartup::restartKeepsAccountsProjectsAndRepositories()
{
    ServerProcess server;
    QVERIFY2(server.start({u"--user"_qs, u"tester=tester-token-1"_qs}),
             qPrintable(server.errorString()));
    TestHttp http(server.baseUrl());
    http.setToken(u"tester-token-1"_qs);
    const auto created = http.postJson(u"v1/projects"_qs, {{u"org"_qs, u"tester"_qs},
                                                           {u"slug"_qs, u"keeper"_qs},
                                                           {u"title"_qs, u"Keeper"_qs},
                                                           {u"type"_qs, u"film"_qs}});
    QCOMPARE(created.status, 201);
    // The id is kept so that the project listed after the restart can be matched to this one.
    const QString id = created.json().value(u"id"_qs).toString();

    // Restarting without --user: the token given the first time stays valid.
    server.stop();
    // This start has no --user, so the token can only be accepted if the account was stored in the
    // data folder.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    TestHttp again(server.baseUrl());
    again.setToken(u"tester-token-1"_qs);
    QCOMPARE(again.get(u"v1/me"_qs).status, 200);
    const auto list = again.get(u"v1/projects"_qs);
    QCOMPARE(list.status, 200);
    const QJsonArray projects = list.json().value(u"projects"_qs).toArray();
    QCOMPARE(projects.size(), 1);
    const QJsonObject project = projects.first().toObject();
    QCOMPARE(project.value(u"id"_qs).toString(), id);
    // The clone URL follows the new port; the repository is still there behind it.
    const QString cloneUrl = project.value(u"cloneUrl"_qs).toString();
    // The URL is compared against the restarted server's baseUrl, so a clone URL stored with the
    // old port would fail here.
    QCOMPARE(cloneUrl, server.baseUrl().toString() + u"/git/tester/keeper.git"_qs);
    // ls-remote with the token as credentials must succeed. Listing refs/heads/main shows the
    // repository created with the project is still there after the restart.
    const auto remote = TestGit::run(
        {u"ls-remote"_qs, TestGit::withCredentials(cloneUrl, u"token"_qs, u"tester-token-1"_qs)});
    QVERIFY2(remote.ok(), remote.err.constData());
    QVERIFY(remote.out.contains("refs/heads/main"));
}

void tst_ServerStartup::servesManyOpenConnectionsAtOnce()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    // Every connection holds a worker while its request is unfinished, as a streamed answer
    // does: 60 of them, opened in a burst, must not starve the next client. Plain blocking
    // sockets keep the test free of event-loop timing. (An unfinished request is dropped after
    // the server's 5-second read timeout, which bounds how slow this test may be.)
    constexpr int count = 60;
    // The head stops before the blank line that ends an HTTP header, so the server keeps each of
    // these requests open and waits for more.
    const QByteArray head = "GET /v1/app/update?platform=linux&version=999 HTTP/1.1\r\n"
                            "Host: 127.0.0.1\r\nConnection: close\r\n";
    std::vector<BlockingSocket> sockets(count);
    for (BlockingSocket &socket : sockets) {
        QVERIFY(socket.connectTo(server.port()));
        QVERIFY(socket.send(head));
    }
    QElapsedTimer timer;
    timer.start();
    // This request uses a fresh connection while all 60 others are still unfinished, and must get
    // the same 204.
    QCOMPARE(TestHttp(server.baseUrl()).get(u"v1/app/update?platform=linux&version=999"_qs).status,
             204);
    // 4000 ms is below the 5-second read timeout, so passing shows that a worker was free, not one
    // freed by a dropped request.
    QVERIFY2(timer.elapsed() < 4000, "a worker was free only after another request timed out");

    // Sending the final CRLF completes each held request, after which each must get its own 204.
    for (BlockingSocket &socket : sockets)
        QVERIFY(socket.send("\r\n"));
    for (BlockingSocket &socket : sockets)
        QVERIFY(socket.receive().startsWith("HTTP/1.1 204 No Content\r\n"));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_ServerStartup)
#include "tst_ServerStartup.moc"
