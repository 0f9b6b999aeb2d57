/*
 * Checks how SlateboxAPI::resolvingMedia rewrites each take's outputUrl from its outputCas content
 * address. If MediaCache already holds the file, that file wins and no request is made. Otherwise
 * the address is looked up once at `v1/cas/<address>?json=1` with the token, and the returned link
 * is used while a download without the token fills the cache in the background. FakeMediaService
 * plays both the lookup service and the media host, and it counts lookups per address and the most
 * answers open at once. init empties the cache folder and pins CasUrlCache's clock to m_now, which
 * freshness moves forward. cleanup aborts stray downloads and drops that clock before the next
 * test.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "TaskOutcome.h"
#include "core/service/CasUrlCache.h"
#include "core/service/MediaCache.h"
#include "core/service/SharedNetwork.h"
#include "core/service/SlateboxAPI.h"
#include "support/ScratchHome.h"
#include "support/TestResponder.h"

namespace {

// Every test here empties the media cache folder: it must be a throwaway one.
const ScratchHome scratchHome;

// Fills the required fields with fixed values, so tests vary only the id, the content address and
// the original output URL.
Take take(const QString &id, std::optional<QString> cas, std::optional<QString> url = {})
{
    Take take;
    take.id = id;
    take.shotId = u"sh"_qs;
    take.inputHash = u"h"_qs;
    take.status = u"succeeded"_qs;
    take.outputCas = std::move(cas);
    take.outputUrl = std::move(url);
    take.createdAt = u"t"_qs;
    return take;
}

// An address is "sha256:" followed by the lowercase hex digest, so a download of videoX matches
// addressX.
QString addressOf(const QByteArray &bytes)
{
    return u"sha256:"_qs +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Two videos and their content addresses: the cache takes a download only when it matches.
const QByteArray videoX = "video x";
const QByteArray videoY = "video y";
const QString addressX = addressOf(videoX);
const QString addressY = addressOf(videoY);

// A service below "/api" whose `v1/cas/<address>?json=1` hands out "<responder>/media/<address>"
// after a pause, and whose media answers with `mediaStatus` and the video of that address.
class FakeMediaService {
public:
    // casStatus is the status of every lookup answer and mediaStatus the status of every media
    // answer; a lookup answer still carries a link when casStatus is an error.
    explicit FakeMediaService(int casStatus = 200, int mediaStatus = 200)
    {
        m_responder.setHandler([this, casStatus, mediaStatus](const TestResponder::Request &r) {
            const QByteArray path = r.path();
            // "/api/v1/cas/" is 12 bytes, so mid(12) leaves the address; each lookup is given the
            // next media index, so the first lookup hands out "/media/0" and the second
            // "/media/1", whatever their addresses.
            if (path.startsWith("/api/v1/cas/")) {
                const QString address = QString::fromUtf8(path.mid(12));
                ++m_casFetches[address];
                TestResponder::Response response = TestResponder::Response::json(casStatus, "");
                m_servedAddresses.append(address);
                const QByteArray url =
                    m_responder.url(u"/media/"_qs + QString::number(m_served++)).toEncoded();
                // The body goes out as one delayed piece; that pause keeps lookups for different
                // addresses open at the same time.
                response.pieces = {{R"({"url":")" + url + R"("})", 100}};
                return response;
            }
            // "/media/" is 7 bytes, so mid(7) is the index; an index never handed out gives an
            // empty address, which is not addressY and so is served videoX.
            const qsizetype served = path.mid(7).toLongLong();
            const QString address = m_servedAddresses.value(served);
            return TestResponder::Response::json(mediaStatus,
                                                 address == addressY ? videoY : videoX);
        });
        connect();
    }

    bool listen() { return m_responder.listen(); }
    SlateboxAPI api() const { return SlateboxAPI(m_responder.url(u"/api"_qs), u"tok"_qs); }
    int casFetches(const QString &address) const { return m_casFetches.value(address); }
    int casFetchTotal() const
    {
        int total = 0;
        for (int n : m_casFetches)
            total += n;
        return total;
    }
    int maxOpenAnswers() const { return m_maxOpen; }
    const TestResponder &responder() const { return m_responder; }
    QUrl mediaUrl(int index) const
    {
        return m_responder.url(u"/media/"_qs + QString::number(index));
    }

private:
    // On each request received, the new request is added to the answers openAnswers() still
    // reports open, so two lookups in flight together raise m_maxOpen to 2.
    void connect()
    {
        QObject::connect(&m_responder, &TestResponder::requestReceived, &m_responder,
                         [this] { m_maxOpen = qMax(m_maxOpen, m_responder.openAnswers() + 1); });
    }

    TestResponder m_responder;
    QHash<QString, int> m_casFetches;
    QStringList m_servedAddresses; // by the index in the media URL
    int m_served = 0;
    int m_maxOpen = 0;
};

// Returns an empty list when the call produced no value, so any failure shows up as a mismatch in
// the comparisons that follow.
QList<Take> resolve(const SlateboxAPI &api, const QList<Take> &takes)
{
    return TaskOutcome::wait(api.resolvingMedia(takes)).value.value_or(QList<Take>{});
}

} // namespace

class tst_ResolvingMedia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup()
    {
        // A download a test did not wait for is ended, so its call finishes before the next test.
        SharedNetwork::abortAll();
        // An empty clock replaces the lambda that captures this test object, and init installs a
        // fresh one for the next test.
        CasUrlCache::setClock({});
    }

    void takesWithoutAddressesAreUntouched();
    void sharedAddressIsFetchedOnce();
    void cachedFileWinsWithoutRequest();
    void freshness_data();
    void freshness();
    void casRefusalKeepsServiceUrl();
    void endpointsResolveTheirTakes();
    void launchedByHandLeavesTheHomeAlone();

private:
    QDateTime m_now;
};

void tst_ResolvingMedia::initTestCase()
{
    // Guards the removeRecursively in init: the cache folder must lie inside the scratch home.
    QCOMPARE(MediaCache::directory(), scratchHome.path() + u"/.cache/Slatebox/cas"_qs);
}

void tst_ResolvingMedia::init()
{
    QDir(MediaCache::directory()).removeRecursively();
    MediaCache::resetForTesting();
    CasUrlCache::clear();
    // A fixed starting instant lets freshness advance time by exact seconds through m_now.
    m_now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    CasUrlCache::setClock([this] { return m_now; });
}

void tst_ResolvingMedia::takesWithoutAddressesAreUntouched()
{
    FakeMediaService service;
    QVERIFY(service.listen());
    const QList<Take> takes{take(u"a"_qs, {}, u"https://cdn/a.mp4"_qs), take(u"b"_qs, {})};
    // Neither take has an address, so the list comes back unchanged and the service sees no lookup
    // or download.
    QCOMPARE(resolve(service.api(), takes), takes);
    QCOMPARE(service.responder().requestCount(), 0);
}

void tst_ResolvingMedia::sharedAddressIsFetchedOnce()
{
    FakeMediaService service;
    QVERIFY(service.listen());
    // a and c share addressX and b has addressY; d has no address and must keep "orig-d", while
    // a's "orig-a" is replaced.
    const QList<Take> takes{take(u"a"_qs, addressX, u"orig-a"_qs), take(u"b"_qs, addressY),
                            take(u"c"_qs, addressX), take(u"d"_qs, {}, u"orig-d"_qs)};
    const QList<Take> resolved = resolve(service.api(), takes);

    QCOMPARE(resolved.size(), 4);
    QCOMPARE(service.casFetches(addressX), 1);
    QCOMPARE(service.casFetches(addressY), 1);
    QCOMPARE(service.maxOpenAnswers(), 2); // the two fetches ran side by side
    // Both takes with addressX get the single link that one lookup returned.
    QCOMPARE(resolved.at(0).outputUrl, resolved.at(2).outputUrl);
    QVERIFY(resolved.at(0).outputUrl->startsWith(u"http://127.0.0.1:"_qs));
    QVERIFY(resolved.at(1).outputUrl != resolved.at(0).outputUrl);
    QCOMPARE(resolved.at(3).outputUrl, std::optional<QString>(u"orig-d"_qs));
    for (qsizetype i = 0; i < takes.size(); ++i)
        QCOMPARE(resolved.at(i).id, takes.at(i).id);

    // The fetches carry the token; the background downloads fill the cache without it.
    QTRY_VERIFY(MediaCache::localURL(addressX) && MediaCache::localURL(addressY));
    // Lookups must carry the token and the json=1 query; downloads under "/media/" must carry no
    // Authorization header.
    for (const auto &request : service.responder().requests()) {
        const bool media = request.path().startsWith("/media/");
        QCOMPARE(bool(request.header("Authorization")), !media);
        if (!media)
            QCOMPARE(request.query(), QByteArray("json=1"));
    }

    // Once cached, the files win and nothing is requested.
    const int before = service.responder().requestCount();
    const QList<Take> again = resolve(service.api(), takes);
    QCOMPARE(service.responder().requestCount(), before);
    QCOMPARE(again.at(0).outputUrl.value_or(QString()), MediaCache::localURL(addressX)->toString());
    QVERIFY(again.at(0).outputUrl->startsWith(u"file:///"_qs));
}

void tst_ResolvingMedia::cachedFileWinsWithoutRequest()
{
    QVERIFY(QDir().mkpath(MediaCache::directory()));
    QFile file(MediaCache::directory() + u"/cafe.mp4"_qs);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    FakeMediaService service;
    QVERIFY(service.listen());
    const QList<Take> resolved =
        resolve(service.api(), {take(u"a"_qs, u"sha256:cafe"_qs, u"https://cdn/a"_qs)});
    QCOMPARE(resolved.first().outputUrl,
             std::optional<QString>(QUrl::fromLocalFile(file.fileName()).toString()));
    QCOMPARE(service.responder().requestCount(), 0);
}

void tst_ResolvingMedia::freshness_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<int>("fetches");
    // A link younger than 1800 seconds is reused; at exactly 1800 the address is looked up again
    // and the second media index is handed out.
    QTest::newRow("1,799 s: reused") << 1799 << 1;
    QTest::newRow("1,800 s: fetched again") << 1800 << 2;
}

void tst_ResolvingMedia::freshness()
{
    QFETCH(int, elapsed);
    QFETCH(int, fetches);
    // Media downloads fail, so the address never becomes a local file.
    FakeMediaService service(200, 404);
    QVERIFY(service.listen());
    const QList<Take> takes{take(u"a"_qs, addressX)};
    const QList<Take> first = resolve(service.api(), takes);
    QTRY_COMPARE(service.responder().requestCount(), 2); // the fetch and the failed download
    QCOMPARE(first.first().outputUrl, std::optional<QString>(service.mediaUrl(0).toString()));

    // The clock moves only after the first download has failed, so the second call's requests are
    // not mixed with it.
    m_now = m_now.addSecs(elapsed);
    const QList<Take> second = resolve(service.api(), takes);
    QCOMPARE(service.casFetches(addressX), fetches);
    // With fetches 1 the reused link is /media/0; with 2 the fresh lookup handed out /media/1.
    QCOMPARE(second.first().outputUrl,
             std::optional<QString>(service.mediaUrl(fetches - 1).toString()));
}

void tst_ResolvingMedia::casRefusalKeepsServiceUrl()
{
    // The lookup answers 404, so resolution keeps the take's own URL and starts no download.
    FakeMediaService service(404);
    QVERIFY(service.listen());
    const QList<Take> resolved =
        resolve(service.api(), {take(u"a"_qs, u"sha256:gone"_qs, u"https://svc/a.mp4"_qs)});
    QCOMPARE(resolved.first().outputUrl, std::optional<QString>(u"https://svc/a.mp4"_qs));
    // The pause gives any download that was started time to reach the responder before the count
    // is checked.
    QTest::qWait(100);
    QCOMPARE(service.responder().requestCount(), 1); // no download was started
    QVERIFY(!MediaCache::localURL(u"sha256:gone"_qs));
}

void tst_ResolvingMedia::endpointsResolveTheirTakes()
{
    // The signed link points at another origin, as a CDN's would: a second loopback listener.
    TestResponder cdn;
    QVERIFY(cdn.listen(QHostAddress(u"127.0.0.2"_qs)));
    cdn.setHandler([](const auto &) { return TestResponder::Response::json(200, videoX); });
    const QUrl signedUrl = cdn.url(u"/signed/cd.mp4"_qs);
    TestResponder responder;
    QVERIFY(responder.listen());
    // The rendered take carries addressX, so render() follows it with a lookup, which is the
    // second answer queued on the responder.
    const QByteArray take = R"({"id":"r1","shotId":"s","inputHash":"h","status":"succeeded",)"
                            R"("outputCas":")" +
                            addressX.toLatin1() + R"(","outputUrl":"orig","createdAt":"t"})";
    responder.enqueue(TestResponder::Response::json(200, "{\"take\":" + take + "}"));
    responder.enqueue(
        TestResponder::Response::json(200, R"({"url":")" + signedUrl.toEncoded() + R"("})"));

    const auto result = TaskOutcome::wait(SlateboxAPI(responder.url(), u"tok"_qs).render(u"r1"_qs));
    QCOMPARE(result.outcome, u"ok"_qs);
    QCOMPARE(result.value->outputUrl, std::optional<QString>(signedUrl.toString()));
    // The second request must be the lookup for the take's address, with the address as it stands
    // and json=1.
    QCOMPARE(responder.requests().at(1).target,
             QByteArray("/v1/cas/" + addressX.toLatin1() + "?json=1"));
    // The background download fetches the signed link as it stands, without the token.
    QTRY_VERIFY(MediaCache::localURL(addressX));
    QCOMPARE(cdn.requestCount(), 1);
    QCOMPARE(cdn.requests().first().target, QByteArray("/signed/cd.mp4"));
    QVERIFY(!cdn.requests().first().header("Authorization"));
}

void tst_ResolvingMedia::launchedByHandLeavesTheHomeAlone()
{
    // A home as a user's shell hands it over: a cached video, and no XDG variable set.
    const QTemporaryDir home;
    const QString kept = home.path() + u"/.cache/Slatebox/cas/kept.mp4"_qs;
    QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
    QVERIFY(QFile(kept).open(QIODevice::WriteOnly));
    // The child runs this test binary's takesWithoutAddressesAreUntouched with this directory as
    // its home, and its init empties the media cache folder; exit code 0 means the child passed,
    // and the kept file surviving shows that folder lay elsewhere.
    QCOMPARE(ScratchHome::rerunWithHome(u"takesWithoutAddressesAreUntouched"_qs, home.path()), 0);
    QVERIFY(QFileInfo::exists(kept));
}

QTEST_GUILESS_MAIN(tst_ResolvingMedia)
#include "tst_ResolvingMedia.moc"
