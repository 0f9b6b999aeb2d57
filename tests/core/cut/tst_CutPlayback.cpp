/*
 * Tests the playback helpers of the cut view: the playhead's timecode text, the proxy badge, which
 * URL a take's media is played from, the take under the playhead and the one after it, the seek
 * tolerance, and PlayheadClock's ticking against the timeline total. Timelines are built with the
 * small helpers below. Media lookups are passed in as functions, so each test decides which shots
 * have media and which addresses are cached.
 */
#include <QTest>

#include "core/cut/CutPlayback.h"
#include "core/cut/CutTimeline.h"
#include "core/cut/PlayheadClock.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a shot with only its id and duration in seconds set; the other fields keep their
// defaults.
CutShot shot(const QString &id, qint64 duration)
{
    CutShot result;
    result.id = id;
    result.duration = duration;
    return result;
}

// Shots a and b of 4 and 3 seconds.
const CutTimeline
    fourThree({CutScene{u"s1"_s, std::nullopt, {shot(u"a"_s, 4), shot(u"b"_s, 3)}, std::nullopt}});

// Every shot plays "https://media.test/<id>.mp4" except those named in `unrendered`.
CutPlayback::EntryMedia mediaBut(const QStringList &unrendered = {})
{
    // The list of unrendered ids is captured by value, so the returned function stays valid after
    // mediaBut returns.
    return [unrendered](const CutTimeline::Entry &entry) -> std::optional<QUrl> {
        if (unrendered.contains(entry.id()))
            return std::nullopt;
        return QUrl(u"https://media.test/"_s + entry.id() + u".mp4"_s);
    };
}

// Builds a take with status "succeeded" and the given content address and URL; mediaURL reads only
// these two fields here.
Take take(std::optional<QString> cas, std::optional<QString> url)
{
    Take result;
    result.status = u"succeeded"_s;
    result.outputCas = std::move(cas);
    result.outputUrl = std::move(url);
    return result;
}

} // namespace

class tst_CutPlayback : public QObject {
    Q_OBJECT

private slots:
    void timecode_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << u"00:00"_s;
        QTest::newRow("just under a minute") << 59.99 << u"00:59"_s;
        // Whole seconds are floored, so 75.9 gives 75 s, which is 01:15. An hour gives 60:00
        // because minutes do not roll over into hours.
        QTest::newRow("rounded down") << 75.9 << u"01:15"_s;
        QTest::newRow("an hour") << 3600.0 << u"60:00"_s;
        // A negative position is clamped to zero rather than printed with a sign.
        QTest::newRow("negative") << -3.0 << u"00:00"_s;
    }
    void timecode()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(CutPlayback::timecode(seconds), expected);
    }

    // The resolution is appended after " · " only when the take has one; without it the badge is
    // the bare word.
    void proxyBadgeNamesTheResolution()
    {
        Take withResolution = take(u"cas"_s, std::nullopt);
        withResolution.resolution = u"720p"_s;
        QCOMPARE(CutPlayback::proxyBadgeText(withResolution), u"Proxy · 720p"_s);
        QCOMPARE(CutPlayback::proxyBadgeText(take(u"cas"_s, std::nullopt)), u"Proxy"_s);
    }

    void mediaUrlPrefersTheCachedFile()
    {
        const QUrl local = QUrl::fromLocalFile(u"/cache/ab/cdef"_s);
        // Only the address "sha256:cached" is found in this cache, so any other address falls
        // through to the take's URL.
        const CutPlayback::CachedFile cache = [local](const QString &address) {
            return address == u"sha256:cached" ? std::optional(local) : std::nullopt;
        };
        const QString remote = u"https://media.test/take.mp4"_s;
        // A cached local file wins over the remote URL, and an address missing from the cache
        // falls back to the URL. A URL that does not parse, or no address and no URL at all, gives
        // no media.
        QCOMPARE(CutPlayback::mediaURL(take(u"sha256:cached"_s, remote), cache), local);
        QCOMPARE(CutPlayback::mediaURL(take(u"sha256:other"_s, remote), cache), QUrl(remote));
        QCOMPARE(CutPlayback::mediaURL(take(std::nullopt, u"not a url"_s), cache), std::nullopt);
        QCOMPARE(CutPlayback::mediaURL(take(std::nullopt, std::nullopt), cache), std::nullopt);
    }

    // The service's URL reaches the player only over https or from this computer: GStreamer would
    // read a file, or talk rtsp, smb or plain http to any host it is handed.
    void mediaUrlOnlyOverHttpsOrFromThisComputer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("played");
        QTest::newRow("https") << u"https://media.test/take.mp4"_s << true;
        QTest::newRow("http to 127.0.0.1") << u"http://127.0.0.1:8787/media/t.mp4"_s << true;
        QTest::newRow("http to localhost") << u"http://localhost/t.mp4"_s << true;
        QTest::newRow("http to ::1") << u"http://[::1]:8787/t.mp4"_s << true;
        QTest::newRow("http to another machine") << u"http://media.test/t.mp4"_s << false;
        // A private network address is still another machine, so plain http to it is refused.
        QTest::newRow("http to a private address") << u"http://192.168.1.20/t.mp4"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("rtsp") << u"rtsp://127.0.0.1/live"_s << false;
        QTest::newRow("smb") << u"smb://host/share/t.mp4"_s << false;
        QTest::newRow("data") << u"data:video/mp4;base64,AAAA"_s << false;
        QTest::newRow("ftp") << u"ftp://127.0.0.1/t.mp4"_s << false;
        // https alone is not enough: a URL with an empty host is refused.
        QTest::newRow("https without a host") << u"https:///t.mp4"_s << false;
    }
    void mediaUrlOnlyOverHttpsOrFromThisComputer()
    {
        QFETCH(QString, url);
        QFETCH(bool, played);
        const CutPlayback::CachedFile nothingCached = [](const QString &) {
            return std::optional<QUrl>();
        };
        const std::optional<QUrl> expected = played ? std::optional(QUrl(url)) : std::nullopt;
        // Each URL is checked twice: once with an address the cache does not hold, and once with
        // no address and a default-constructed cache function. The scheme and host rules therefore
        // apply on both paths to the URL.
        QCOMPARE(CutPlayback::mediaURL(take(u"sha256:ab"_s, url), nothingCached), expected);
        QCOMPARE(CutPlayback::mediaURL(take(std::nullopt, url), {}), expected);
    }

    void activeTakeUrlClampsTheEndToTheLastShot_data()
    {
        QTest::addColumn<double>("playhead");
        QTest::addColumn<QString>("expected");
        // Shot a covers [0, 4) and shot b covers [4, 7), so 3.99 is still a and 4.0 is already b.
        QTest::newRow("start") << 0.0 << u"a"_s;
        QTest::newRow("just before the cut") << 3.99 << u"a"_s;
        QTest::newRow("the cut") << 4.0 << u"b"_s;
        QTest::newRow("the end") << 7.0 << u"b"_s;
        // Positions at or past the 7 s total are clamped onto the last shot instead of finding
        // nothing.
        QTest::newRow("past the end") << 100.0 << u"b"_s;
    }
    void activeTakeUrlClampsTheEndToTheLastShot()
    {
        QFETCH(double, playhead);
        QFETCH(QString, expected);
        QCOMPARE(CutPlayback::activeTakeUrl(fourThree, playhead, mediaBut()),
                 QUrl(u"https://media.test/"_s + expected + u".mp4"_s));
        // When the shot under the playhead has no media, the result is nothing rather than a
        // neighbouring shot's media. An empty timeline also gives nothing.
        QCOMPARE(CutPlayback::activeTakeUrl(fourThree, playhead, mediaBut({expected})),
                 std::nullopt);
        QCOMPARE(CutPlayback::activeTakeUrl(CutTimeline(), playhead, mediaBut()), std::nullopt);
    }

    void nextTakeUrlFollowsTheTimeline()
    {
        const QList<CutTimeline::Entry> &entries = fourThree.entries();
        QCOMPARE(CutPlayback::nextTakeUrl(entries[0], fourThree, mediaBut()),
                 QUrl(u"https://media.test/b.mp4"_s));
        // The last entry has no successor. A successor without media gives nothing rather than
        // being skipped.
        QCOMPARE(CutPlayback::nextTakeUrl(entries[1], fourThree, mediaBut()), std::nullopt);
        QCOMPARE(CutPlayback::nextTakeUrl(entries[0], fourThree, mediaBut({u"b"_s})), std::nullopt);
        // A copy of an entry whose shot id is not in the timeline has no place in it, so it has no
        // next take.
        CutTimeline::Entry stranger = entries[0];
        stranger.shot.id = u"gone"_s;
        QCOMPARE(CutPlayback::nextTakeUrl(stranger, fourThree, mediaBut()), std::nullopt);
    }

    void seeksOnlyPastTheTolerance()
    {
        // A difference of 0.35 s stays within the tolerance and 0.45 s does not. A NaN position
        // always asks for a seek.
        QVERIFY(!CutPlayback::needsSeek(2.0, 2.35));
        QVERIFY(CutPlayback::needsSeek(2.0, 2.45));
        QVERIFY(CutPlayback::needsSeek(std::numeric_limits<double>::quiet_NaN(), 0));
    }

    // Shots of 4 and 3 seconds played from 0: the tick stops at the total, and play from
    // there starts over.
    void tickStopsAtTheTotalAndPlayRestarts()
    {
        // A new clock is paused at 0, and ticking while paused reports false.
        PlayheadClock clock;
        QVERIFY(!clock.tick(fourThree.total()));
        clock.togglePlay(fourThree.total());
        QVERIFY(clock.isPlaying());
        int ticks = 0;
        // The cap of 1000 ticks keeps the loop from spinning forever if the clock never stops at
        // the total.
        while (clock.isPlaying() && ticks < 1000) {
            clock.tick(fourThree.total());
            ++ticks;
        }
        // The clock stops exactly on the 7 s total, and taking 70 or 71 ticks to get there means
        // each tick moves the playhead by about 0.1 s.
        QCOMPARE(clock.playhead(), 7.0);
        QVERIFY(ticks >= 70 && ticks <= 71);
        // Toggling play while stopped at the total rewinds to 0 and plays again.
        clock.togglePlay(fourThree.total());
        QCOMPARE(clock.playhead(), 0.0);
        QVERIFY(clock.isPlaying());
        // Pausing midway keeps the playhead.
        clock.tick(fourThree.total());
        clock.togglePlay(fourThree.total());
        QVERIFY(!clock.isPlaying());
        // One tick from 0 reaches 0.1, and pausing keeps that position rather than resetting it.
        QCOMPARE(clock.playhead(), 0.1);
    }
};

QTEST_GUILESS_MAIN(tst_CutPlayback)
#include "tst_CutPlayback.moc"
