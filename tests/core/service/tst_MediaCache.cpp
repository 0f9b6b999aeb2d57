#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "core/base/InputLimits.h"
#include "core/service/MediaCache.h"
#include "core/service/SharedNetwork.h"
#include "support/FileMode.h"
#include "support/ScratchHome.h"
#include "support/TestResponder.h"

namespace {

// Every test here empties the cache folder: it must be a throwaway one.
const ScratchHome scratchHome;

constexpr qint64 GiB = 1024LL * 1024 * 1024;

// A file of `size` bytes that takes no room on disk, last modified `age` seconds before now.
void sparseFile(const QString &path, qint64 size, int age)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age),
                             QFileDevice::FileModificationTime));
}

QStringList cached()
{
    return QDir(MediaCache::directory()).entryList(QDir::Files, QDir::Name);
}

// The partial download files beside the cache folder.
QStringList partials()
{
    return QDir(QFileInfo(MediaCache::directory()).path())
        .entryList({u".cas-download-*"_qs}, QDir::Files | QDir::Hidden, QDir::Name);
}

// The content address of `bytes`, as the service forms it.
QString addressOf(const QByteArray &bytes)
{
    return u"sha256:"_qs +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The file name `bytes` are cached under.
QString cachedNameOf(const QByteArray &bytes)
{
    return addressOf(bytes).mid(7) + u".mp4"_qs;
}

const QByteArray video = QByteArray("ftypmp42") + QByteArray(3992, 'v');

// A video answer: everything that is written before a pause of `pauseMs`, and then the rest.
TestResponder::Response videoInTwoParts(const QByteArray &first, const QByteArray &rest,
                                        int pauseMs)
{
    TestResponder::Response response;
    response.headers = {{"Content-Type", "video/mp4"}};
    response.pieces = {{first, 0}};
    if (!rest.isEmpty())
        response.pieces.append({rest, pauseMs});
    return response;
}

TestResponder::Response slowVideo()
{
    TestResponder::Response response;
    response.headers = {{"Content-Type", "video/mp4"}};
    response.pieces = {{"part one,", 50}, {"part two", 150}};
    return response;
}

} // namespace

class tst_MediaCache : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void fileNames_data();
    void fileNames();
    void unsafeAddressNeverCached();
    void concurrentCallsDownloadOnce();
    void existingFileIsNotDownloadedButFirstCallTrims();
    void trimRunsOffTheCallingThread();
    void failedDownloadLeavesNothing_data();
    void failedDownloadLeavesNothing();
    void trim_data();
    void trim();
    void trimWithoutFolder();
    void launchedByHandLeavesTheHomeAlone();
    void quittingMidDownloadLeavesNoPartial();
    void stalePartialsGoAtStartUp();
    void onlyWhatTheAddressNamesIsCached_data();
    void onlyWhatTheAddressNamesIsCached();
    void cachedTakesAreOwnerOnly();
};

void tst_MediaCache::initTestCase()
{
    QCOMPARE(MediaCache::directory(), scratchHome.path() + u"/.cache/Slatebox/cas"_qs);
}

void tst_MediaCache::init()
{
    QDir(MediaCache::directory()).removeRecursively();
    MediaCache::resetForTesting();
}

void tst_MediaCache::fileNames_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name"); // empty: never cached
    QTest::newRow("algorithm and digest") << u"sha256:ab12"_qs << u"ab12.mp4"_qs;
    QTest::newRow("no colon") << u"ab12"_qs << u"ab12.mp4"_qs;
    QTest::newRow("three parts") << u"a:b:c"_qs << u"c.mp4"_qs;
    QTest::newRow("trailing colon") << u"sha256:ab12:"_qs << u"ab12.mp4"_qs;
    QTest::newRow("leading colons") << u"::ab12"_qs << u"ab12.mp4"_qs;
    QTest::newRow("dot dot") << u"sha256:.."_qs << QString();
    QTest::newRow("dot") << u"."_qs << QString();
    QTest::newRow("slash") << u"sha256:../../etc/x"_qs << QString();
    QTest::newRow("absolute") << u"sha256:/tmp/x"_qs << QString();
    QTest::newRow("backslash") << u"sha256:a\\b"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only colons") << u":::"_qs << QString();
    QTest::newRow("dot dot dot is a name") << u"sha256:..."_qs << u"....mp4"_qs;
    QTest::newRow("line feed") << u"sha256:ab\n12"_qs << QString();
    QTest::newRow("escape") << u"sha256:ab\x1b[2J"_qs << QString();
    QTest::newRow("C1 control") << u"sha256:ab\u0085"_qs << QString();
    QTest::newRow("NUL") << QString(u"sha256:ab\0cd"_qs) << QString();
    QTest::newRow("name of 255 bytes")
        << u"sha256:"_qs + QString(251, u'a') << QString(251, u'a') + u".mp4"_qs;
    QTest::newRow("name of 256 bytes") << u"sha256:"_qs + QString(252, u'a') << QString();
    QTest::newRow("multi-byte name over 255 bytes")
        << u"sha256:"_qs + QString(126, u'é') << QString();
    QTest::newRow("unpaired surrogates over 255 bytes on disk")
        << u"sha256:"_qs + QString(84, QChar(0xd800)) << QString();
}

void tst_MediaCache::fileNames()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    const std::optional<QString> path = MediaCache::filePath(address);
    if (name.isEmpty()) {
        QVERIFY(!path);
        return;
    }
    QCOMPARE(path.value_or(QString()), MediaCache::directory() + u'/' + name);
}

void tst_MediaCache::unsafeAddressNeverCached()
{
    TestResponder responder;
    QVERIFY(responder.listen());
    responder.setHandler([](const auto &) { return TestResponder::Response::json(200, "x"); });

    // A file sits where the unsafe address would point: it must still not be found.
    QVERIFY(QDir().mkpath(MediaCache::directory()));
    const QString outside = QFileInfo(MediaCache::directory()).path() + u"/escape.mp4"_qs;
    QFile(outside).open(QIODevice::WriteOnly);
    QVERIFY(!MediaCache::localURL(u"sha256:../escape"_qs));

    QCoro::waitFor(MediaCache::ensureCached(u"sha256:../escape"_qs, responder.url(u"/v"_qs)));
    QCoro::waitFor(MediaCache::ensureCached(u"sha256:.."_qs, responder.url(u"/v"_qs)));
    QCOMPARE(responder.requestCount(), 0);
    QVERIFY(cached().isEmpty());
    QCOMPARE(QFileInfo(outside).size(), 0);
}

void tst_MediaCache::concurrentCallsDownloadOnce()
{
    TestResponder responder;
    QVERIFY(responder.listen());
    responder.setHandler([](const auto &) { return slowVideo(); });
    const QString address = addressOf("part one,part two");

    QCoro::Task<std::optional<QString>> first =
        MediaCache::ensureCached(address, responder.url(u"/m/feed"_qs));
    QCoro::Task<std::optional<QString>> second =
        MediaCache::ensureCached(address, responder.url(u"/m/feed"_qs));
    QCoro::waitFor(second); // returns at once: the first call holds the claim
    QVERIFY(!MediaCache::localURL(address));
    QCoro::waitFor(first);

    QCOMPARE(responder.requestCount(), 1);
    QVERIFY(!responder.requests().first().header("Authorization"));
    const std::optional<QUrl> local = MediaCache::localURL(address);
    QVERIFY(local);
    QFile file(local->toLocalFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("part one,part two"));
    // No partial file left in the folder.
    QCOMPARE(cached(), QStringList{cachedNameOf("part one,part two")});
    QVERIFY(MediaCache::claim(address).claimed == false);
}

void tst_MediaCache::existingFileIsNotDownloadedButFirstCallTrims()
{
    QVERIFY(QDir().mkpath(MediaCache::directory()));
    const QString dir = MediaCache::directory();
    for (int i = 0; i < 5; ++i)
        sparseFile(dir + u"/old"_qs + QString::number(i) + u".mp4"_qs, GiB, 100 - i);
    sparseFile(dir + u"/have.mp4"_qs, 10, 1);

    TestResponder responder;
    QVERIFY(responder.listen());
    QCoro::waitFor(MediaCache::ensureCached(u"sha256:have"_qs, responder.url(u"/m"_qs)));
    QCOMPARE(responder.requestCount(), 0);
    // 5 GiB + 10 bytes: the two oldest go, leaving 3 GiB + 10 bytes.
    QCOMPARE(cached(),
             (QStringList{u"have.mp4"_qs, u"old2.mp4"_qs, u"old3.mp4"_qs, u"old4.mp4"_qs}));

    // Trimming happens once per process: more files do not trigger it again.
    sparseFile(dir + u"/more.mp4"_qs, 3 * GiB, 200);
    QCoro::waitFor(MediaCache::ensureCached(u"sha256:have"_qs, responder.url(u"/m"_qs)));
    QVERIFY(cached().contains(u"more.mp4"_qs));
}

void tst_MediaCache::trimRunsOffTheCallingThread()
{
    QVERIFY(QDir().mkpath(MediaCache::directory()));
    for (int i = 0; i < 5; ++i)
        sparseFile(MediaCache::directory() + u"/old"_qs + QString::number(i) + u".mp4"_qs, GiB,
                   100 - i);
    TestResponder responder;
    QVERIFY(responder.listen());

    // With every pool thread held, background work waits in the queue, while work on the calling
    // thread would be done by the time the call returns.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore running;
    QSemaphore held;
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            running.release();
            held.acquire();
        });
    }
    running.acquire(threads);
    QCoro::Task<std::optional<QString>> call =
        MediaCache::ensureCached(u"sha256:old0"_qs, responder.url(u"/m"_qs));
    const qsizetype whileHeld = cached().size();
    held.release(threads);
    QCoro::waitFor(call);
    // The held tasks refer to the semaphores on this stack: let them finish before it unwinds.
    pool->waitForDone();

    QCOMPARE(whileHeld, 5);
    // 5 GiB: the oldest goes, leaving exactly the limit.
    QCOMPARE(cached(),
             (QStringList{u"old1.mp4"_qs, u"old2.mp4"_qs, u"old3.mp4"_qs, u"old4.mp4"_qs}));
    QCOMPARE(responder.requestCount(), 0); // the address's file existed when it was claimed
}

void tst_MediaCache::failedDownloadLeavesNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drop");
    QTest::newRow("404") << 404 << false;
    QTest::newRow("206 is not 200") << 206 << false;
    QTest::newRow("dropped mid-body") << 200 << true;
}

void tst_MediaCache::failedDownloadLeavesNothing()
{
    QFETCH(int, status);
    QFETCH(bool, drop);
    TestResponder responder;
    QVERIFY(responder.listen());
    responder.setHandler([&](const auto &) {
        TestResponder::Response response = TestResponder::Response::json(status, "partial");
        if (drop) {
            response.body.clear();
            response.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("1000")));
            response.pieces = {{"partial", 10}};
            response.dropAtEnd = true;
        }
        return response;
    });
    const QString address = addressOf("partial");
    QCoro::waitFor(MediaCache::ensureCached(address, responder.url(u"/m"_qs)));
    QVERIFY(responder.requestCount() >= 1);
    QVERIFY(!MediaCache::localURL(address));
    QVERIFY(cached().isEmpty());
    // The address left the in-flight set: a later call may try again.
    const MediaCacheClaim again = MediaCache::claim(address);
    QVERIFY(again.claimed);
    MediaCache::release(address);
}

void tst_MediaCache::trim_data()
{
    QTest::addColumn<QList<qint64>>("sizes"); // oldest first
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("five of one GiB") << QList<qint64>{GiB, GiB, GiB, GiB, GiB}
                                     << QStringList{u"f1"_qs, u"f2"_qs, u"f3"_qs, u"f4"_qs};
    QTest::newRow("one byte over, oldest small")
        << QList<qint64>{100, MediaCache::SizeLimit - 99} << QStringList{u"f1"_qs};
    QTest::newRow("exactly the limit")
        << QList<qint64>{2 * GiB, 2 * GiB} << QStringList{u"f0"_qs, u"f1"_qs};
    QTest::newRow("under the limit")
        << QList<qint64>{1, 2, 3} << QStringList{u"f0"_qs, u"f1"_qs, u"f2"_qs};
    QTest::newRow("one huge newest") << QList<qint64>{10, 20, 5 * GiB} << QStringList{};
}

void tst_MediaCache::trim()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(QStringList, kept);
    QVERIFY(QDir().mkpath(MediaCache::directory()));
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        sparseFile(MediaCache::directory() + u"/f"_qs + QString::number(i) + u".mp4"_qs,
                   sizes.at(i), int(1000 - i));
    }
    MediaCache::trim();
    QStringList expected;
    for (const QString &name : kept)
        expected.append(name + u".mp4"_qs);
    QCOMPARE(cached(), expected);
}

void tst_MediaCache::trimWithoutFolder()
{
    QVERIFY(!QFileInfo::exists(MediaCache::directory()));
    MediaCache::trim(); // nothing to list: nothing happens, and the folder is not created
    QVERIFY(!QFileInfo::exists(MediaCache::directory()));
}

void tst_MediaCache::launchedByHandLeavesTheHomeAlone()
{
    // A home as a user's shell hands it over: a cached video, and no XDG variable set.
    const QTemporaryDir home;
    const QString kept = home.path() + u"/.cache/Slatebox/cas/kept.mp4"_qs;
    QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
    QVERIFY(QFile(kept).open(QIODevice::WriteOnly));
    QCOMPARE(ScratchHome::rerunWithHome(u"fileNames"_qs, home.path()), 0);
    QVERIFY(QFileInfo::exists(kept));
}

// A video that stalls after its first bytes, as the app quits: the download ends there and
// then (its partial file, unnamed or named, goes with it), and the address may be fetched again.
void tst_MediaCache::quittingMidDownloadLeavesNoPartial()
{
    TestResponder responder;
    QVERIFY(responder.listen());
    responder.setHandler([](const auto &) {
        TestResponder::Response response;
        response.headers = {{"Content-Type", "video/mp4"}};
        response.pieces = {{"first bytes", 0}, {"never in time", 20000}};
        return response;
    });
    const QString address = addressOf("first bytesnever in time");
    QCoro::Task<std::optional<QString>> download =
        MediaCache::ensureCached(address, responder.url(u"/m"_qs));
    QTRY_COMPARE(responder.requestCount(), 1);
    QTest::qWait(200); // the first bytes are written

    MediaCache::abortDownloads();
    QVERIFY(download.isReady());
    QVERIFY(partials().isEmpty());
    QVERIFY(!MediaCache::localURL(address));
    const MediaCacheClaim again = MediaCache::claim(address);
    QVERIFY(again.claimed);
    MediaCache::release(address);
}

// Partial files of an earlier run are removed; one a download is writing now is not.
void tst_MediaCache::stalePartialsGoAtStartUp()
{
    const QString parent = QFileInfo(MediaCache::directory()).path();
    QVERIFY(QDir().mkpath(MediaCache::directory()));
    sparseFile(parent + u"/.cas-download-old123"_qs, 100, 3600);
    sparseFile(parent + u"/.cas-download-new456"_qs, 100, 5);
    sparseFile(MediaCache::directory() + u"/kept.mp4"_qs, 100, 3600);
    MediaCache::removeStalePartials();
    QCOMPARE(partials(), QStringList{u".cas-download-new456"_qs});
    QCOMPARE(cached(), QStringList{u"kept.mp4"_qs});
    QFile::remove(parent + u"/.cas-download-new456"_qs);
}

// A take is cached only when its bytes are what its address names, it stays under the size cap,
// and it came over https or from this computer. Each refusal leaves nothing behind and says why.
void tst_MediaCache::onlyWhatTheAddressNamesIsCached_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<QString>("error");
    const qint64 noCap = InputLimits::mediaDownloadBytes;
    QTest::newRow("error page with 200") << u"html"_qs << noCap << u"does not match"_qs;
    QTest::newRow("truncated body") << u"truncated"_qs << noCap << u"does not match"_qs;
    QTest::newRow("Content-Length over the cap")
        << u"declared too long"_qs << qint64(2000) << u"larger than 2000 bytes"_qs;
    QTest::newRow("body over the cap")
        << u"too long"_qs << qint64(2000) << u"larger than 2000 bytes"_qs;
    QTest::newRow("file URL") << u"file"_qs << noCap << u"only https"_qs;
    QTest::newRow("plain http to another machine")
        << u"remote http"_qs << noCap << u"only https"_qs;
    QTest::newRow("redirect to another machine over http")
        << u"redirect"_qs << noCap << u"Refused a redirect"_qs;
    QTest::newRow("address without a digest")
        << u"no digest"_qs << noCap << u"Not a SHA-256 content address"_qs;
}

void tst_MediaCache::onlyWhatTheAddressNamesIsCached()
{
    QFETCH(QString, kind);
    QFETCH(qint64, cap);
    QFETCH(QString, error);
    TestResponder responder;
    QVERIFY(responder.listen());
    responder.setHandler([kind](const TestResponder::Request &request) {
        if (kind == u"redirect" && !request.target.contains("media.example.com")) {
            TestResponder::Response moved = TestResponder::Response::json(302, "");
            moved.headers = {{"Location", "http://media.example.com/m"}};
            return moved;
        }
        if (kind == u"html") {
            TestResponder::Response page =
                TestResponder::Response::json(200, "<html><body>Not found</body></html>");
            page.headers = {{"Content-Type", "text/html"}};
            return page;
        }
        if (kind == u"truncated")
            return videoInTwoParts(video.left(1500), {}, 0);
        if (kind == u"declared too long") {
            // The rest would come only after the test gave up: only an early stop ends it.
            TestResponder::Response response =
                videoInTwoParts(video.left(100), video.mid(100), 20000);
            response.headers.append({"Content-Length", QByteArray::number(video.size())});
            return response;
        }
        if (kind == u"too long")
            return videoInTwoParts(video.left(2500), video.mid(2500), 20000);
        return videoInTwoParts(video, {}, 0);
    });
    QString address = addressOf(video);
    QUrl remote = responder.url(u"/m"_qs);
    QTemporaryDir elsewhere;
    QNetworkAccessManager *network = SharedNetwork::manager();
    const QNetworkProxy proxy = network->proxy();
    if (kind == u"file") {
        const QString path = elsewhere.path() + u"/take.mp4"_qs;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(video) == video.size());
        file.close();
        remote = QUrl::fromLocalFile(path);
    } else if (kind == u"remote http" || kind == u"redirect") {
        // The responder stands in as a proxy, so a request for another machine never leaves
        // this one, and the requests it records show whether one was made.
        network->setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_qs, responder.port()));
        if (kind == u"remote http")
            remote = QUrl(u"http://media.example.com/m"_qs);
    } else if (kind == u"no digest") {
        address = u"sha256:feed"_qs;
    }

    QCoro::Task<std::optional<QString>> download = MediaCache::ensureCached(address, remote, cap);
    const bool ended = QTest::qWaitFor([&] { return download.isReady(); }, 5000);
    network->setProxy(proxy);
    QVERIFY2(ended, "the download did not stop early");
    const std::optional<QString> failure = QCoro::waitFor(download);
    QVERIFY(!MediaCache::localURL(address));
    QVERIFY(cached().isEmpty());
    QVERIFY(partials().isEmpty());
    QVERIFY2(failure && failure->contains(error), qPrintable(failure.value_or(u"no error"_qs)));
    if (kind == u"file" || kind == u"remote http" || kind == u"no digest")
        QCOMPARE(responder.requestCount(), 0);
    if (kind == u"redirect")
        QCOMPARE(responder.requestCount(), 1);
    // The address left the in-flight set: a later call may try again.
    QVERIFY(MediaCache::claim(address).claimed);
    MediaCache::release(address);
}

// Which takes a user watched is theirs alone: with a umask that lets everyone read, the cache
// and the folder above it are closed to others, and so is each cached file.
void tst_MediaCache::cachedTakesAreOwnerOnly()
{
    const UmaskScope umask(022);
    const QString appFolder = QFileInfo(MediaCache::directory()).path();
    QDir(appFolder).removeRecursively();
    TestResponder responder;
    QVERIFY(responder.listen());
    const QByteArray body = "a rendered take";
    responder.setHandler([&](const auto &) {
        TestResponder::Response response;
        response.headers = {{"Content-Type", "video/mp4"}};
        response.body = body;
        return response;
    });
    const QString address =
        u"sha256:"_qs +
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    QCoro::waitFor(MediaCache::ensureCached(address, responder.url(u"/m"_qs)));
    const std::optional<QUrl> local = MediaCache::localURL(address);
    QVERIFY(local);
    QCOMPARE(QString::number(fileMode(appFolder), 8), u"700"_qs);
    QCOMPARE(QString::number(fileMode(MediaCache::directory()), 8), u"700"_qs);
    QCOMPARE(QString::number(fileMode(local->toLocalFile()), 8), u"600"_qs);
}

QTEST_GUILESS_MAIN(tst_MediaCache)
#include "tst_MediaCache.moc"
