// What the service does with hostile requests and with its own data folder: bodies over the
// bound, a scratch folder swapped for a link, tokens at rest, the folder's permissions.
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "TestHttp.h"
#include "support/ServerProcess.h"

namespace {

// Seeded as the user "hardening" through the environment in initTestCase; keepsDeviceTokensHashed
// then scans the data folder for these exact bytes, so the value needs to be long and distinctive
// enough not to turn up there by chance.
constexpr auto SeededToken = "hardening-token-0123456789";

// A POST with the given encoding header and body; the status, or 0 when no answer came.
int postStatus(const QUrl &url, const QByteArray &body, const QByteArray &encoding)
{
    // The reply is declared after the manager, so the unique_ptr deletes it before the manager
    // goes away at the end of the function.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", QByteArray("Bearer ") + SeededToken);
    if (!encoding.isEmpty())
        request.setRawHeader("Content-Encoding", encoding);
    // The 20 s transfer timeout is shorter than the 25 s wait below, so a stalled upload normally
    // ends in finished with no HTTP status, which toInt() turns into 0.
    request.setTransferTimeout(20000);
    std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(25000))
        return 0;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Zeros that inflate to `size` bytes, as a zlib stream (what "deflate" names on the wire).
QByteArray deflatedZeros(qsizetype size)
{
    return qCompress(QByteArray(size, '0'), 9).mid(4); // qCompress prefixes the length
}

// True as soon as one regular file under folder holds needle, hidden files and those in subfolders
// included; files that cannot be opened are skipped, and each one is read whole into memory.
bool anyFileContains(const QString &folder, const QByteArray &needle)
{
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

} // namespace

class tst_ServerHardening : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusesBodiesOverTheBound_data();
    void refusesBodiesOverTheBound();
    void keepsTheDataFolderPrivate();
    void removesAScratchLinkWithoutFollowingIt();
    void keepsDeviceTokensHashed();

private:
    // One server for the whole class, started with the seeded user in initTestCase;
    // keepsTheDataFolderPrivate and removesAScratchLinkWithoutFollowingIt start their own instead,
    // and keepsDeviceTokensHashed stops and restarts this one.
    std::unique_ptr<ServerProcess> m_server;
};

void tst_ServerHardening::initTestCase()
{
    // The child process takes its environment when it starts, so the variable has to be set before
    // start() and is cleared only after the server is gone.
    qputenv("SLATEBOX_SERVER_USERS", QByteArray("hardening=") + SeededToken);
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void tst_ServerHardening::cleanupTestCase()
{
    m_server.reset();
    qunsetenv("SLATEBOX_SERVER_USERS");
}

void tst_ServerHardening::refusesBodiesOverTheBound_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<int>("status");
    QTest::newRow("small JSON") << QByteArray(R"({"messages":[]})") << QByteArray() << 200;
    QTest::newRow("small JSON, deflated")
        << qCompress(QByteArray(R"({"messages":[]})")).mid(4) << QByteArray("deflate") << 200;
    // 65 × 1024 × 1024 = 68,157,440 spaces, sent as they are; each 413 row expects the bound to
    // lie below that size.
    QTest::newRow("plain, over the bound")
        << QByteArray(65 * 1024 * 1024, ' ') << QByteArray() << 413;
    // A few hundred KB on the wire that would inflate to 65 MB.
    QTest::newRow("deflated, over the bound once inflated")
        << deflatedZeros(65 * 1024 * 1024) << QByteArray("deflate") << 413;
}

void tst_ServerHardening::refusesBodiesOverTheBound()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, encoding);
    QFETCH(int, status);
    QCOMPARE(postStatus(TestHttp(m_server->baseUrl()).url(u"v1/agent/title"_qs), body, encoding),
             status);
    // The refused connection took nothing else down with it.
    TestHttp http(m_server->baseUrl());
    http.setToken(QString::fromLatin1(SeededToken));
    QCOMPARE(http.get(u"v1/me"_qs).status, 200);
}

void tst_ServerHardening::keepsTheDataFolderPrivate()
{
    ServerProcess server;
    // Loosens the folder to 0755 before the start, so the 0700 checked afterwards shows that the
    // server tightens a folder that already exists rather than only creating it private.
    QVERIFY(QFile::setPermissions(server.dataDir(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadGroup |
                                                        QFile::ExeGroup | QFile::ReadOther |
                                                        QFile::ExeOther));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    struct stat info {};
    // stat gives the raw mode; masking with 0777 keeps just the owner, group and other bits,
    // dropping the file type and the setuid, setgid and sticky bits.
    QCOMPARE(::stat(QFile::encodeName(server.dataDir()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
}

void tst_ServerHardening::removesAScratchLinkWithoutFollowingIt()
{
    QTemporaryDir elsewhere;
    QFile kept(elsewhere.filePath(u"kept.txt"_qs));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("not the service's");
    kept.close();
    ServerProcess server;
    // QFile::link makes a symbolic link, so before the start tmp points at the other folder and
    // its canary file.
    QVERIFY(QFile::link(elsewhere.path(), server.dataDir() + u"/tmp"_qs));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(QFile::exists(kept.fileName()));
    const QFileInfo scratch(server.dataDir() + u"/tmp"_qs);
    // isDir follows links, so only the isSymLink check shows that the link itself was replaced by
    // a real folder.
    QVERIFY(scratch.isDir() && !scratch.isSymLink());
}

void tst_ServerHardening::keepsDeviceTokensHashed()
{
    TestHttp http(m_server->baseUrl());
    http.setToken(QString::fromLatin1(SeededToken));
    // Using the token first gives the server the chance to store something about it before the
    // folder is scanned.
    QCOMPARE(http.get(u"v1/me"_qs).status, 200);
    m_server->stop(); // the database and its journal are whole on disk
    QVERIFY(!anyFileContains(m_server->dataDir(), SeededToken));
    QVERIFY2(m_server->restart(), qPrintable(m_server->errorString()));
    TestHttp restarted(m_server->baseUrl());
    restarted.setToken(QString::fromLatin1(SeededToken));
    // After the restart the same token must still sign in, so whatever the server keeps on disk is
    // enough to check it without holding its bytes.
    QCOMPARE(restarted.get(u"v1/me"_qs).status, 200);
}

QTEST_GUILESS_MAIN(tst_ServerHardening)
#include "tst_ServerHardening.moc"
