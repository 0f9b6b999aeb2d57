#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ui/cut/CutSlate.h"
#include "ui/cut/MediaShotPlayer.h"
#include "ui/cut/SlatePlayback.h"

using namespace Qt::StringLiterals;

namespace {

// Clips of 24 fps whose every frame says which clip and which frame it is: the upper half holds
// the frame number and the lower half the clip number plus 128, in eight bits each, one column
// a bit, light for a one. A black or torn picture reads as invalid.
constexpr int FramesPerClip = 12;

bool makeClip(const QString &path, int clip)
{
    const QString code = u"geq=lum='if(bitand(if(lt(Y\\,90)\\,N\\,%1)\\,pow(2\\,7-floor(X/40)))"
                         "\\,235\\,16)':cb=128:cr=128"_s.arg(clip + 128);
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-nostdin"_s,
                               u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                               u"color=c=black:s=320x180:r=24:d=%1"_s.arg(FramesPerClip / 24.0),
                               u"-vf"_s, code, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"veryfast"_s,
                               u"-pix_fmt"_s, u"yuv420p"_s, path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

struct FrameCode {
    int clip = -1; // -1: not a frame of any clip
    int frame = -1;
    bool operator==(const FrameCode &) const = default;
};

int readBits(const QImage &image, int row)
{
    int value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const QPoint centre((bit * 2 + 1) * image.width() / 16, (row * 2 + 1) * image.height() / 4);
        value = value * 2 + (qGray(image.pixel(centre)) > 128 ? 1 : 0);
    }
    return value;
}

FrameCode codeOf(const QImage &image)
{
    if (image.isNull())
        return {};
    const int clip = readBits(image, 1);
    if (!(clip & 128))
        return {};
    return {clip & 127, readBits(image, 0)};
}

// Every picture the slate is given, in order, from its first one on.
class SlateRecorder {
public:
    explicit SlateRecorder(const CutSlate &slate)
        : m_slate(slate)
    {
    }

    // Watches the slate until `done` or the time is up; returns whether `done` came true.
    bool watch(const std::function<bool()> &done, int milliseconds = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > milliseconds)
                return false;
            QTest::qWait(1);
            sample();
        }
        return true;
    }

    void sample()
    {
        const QImage &frame = m_slate.frame();
        if (frame.cacheKey() == m_key || (frame.isNull() && m_seen.isEmpty()))
            return;
        m_key = frame.cacheKey();
        m_seen.append(codeOf(frame));
    }

    const QList<FrameCode> &seen() const { return m_seen; }
    FrameCode last() const { return m_seen.isEmpty() ? FrameCode() : m_seen.last(); }

    // Frames of `first` running on to its last frame, then frames of `second` from its first,
    // nothing invalid, nothing going back.
    QString faultInCut(int first, std::optional<int> second) const
    {
        FrameCode previous;
        for (const FrameCode &code : m_seen) {
            const QString at = u" after clip %1 frame %2"_s.arg(previous.clip).arg(previous.frame);
            if (code.clip < 0)
                return u"an invalid or black frame"_s + at;
            const bool same = code.clip == previous.clip;
            if (previous.clip < 0 && code.clip != first)
                return u"clip %1 first"_s.arg(code.clip);
            if (same && code.frame < previous.frame)
                return u"clip %1 frame %2"_s.arg(code.clip).arg(code.frame) + at;
            if (!same && previous.clip >= 0) {
                if (!second || code.clip != *second || previous.frame != FramesPerClip - 1 ||
                    code.frame != 0)
                    return u"a cut to clip %1 frame %2"_s.arg(code.clip).arg(code.frame) + at;
            }
            previous = code;
        }
        return {};
    }

private:
    const CutSlate &m_slate;
    qint64 m_key = 0;
    QList<FrameCode> m_seen;
};

QString printed(const QList<FrameCode> &codes)
{
    QStringList parts;
    for (const FrameCode &code : codes)
        parts.append(u"%1:%2"_s.arg(code.clip).arg(code.frame));
    return parts.join(u' ');
}

} // namespace

// The slate's two players over real clips whose frames are numbered: what the slate is given to
// paint, frame by frame, across a cut and past the end of a clip.
class tst_SlatePlayback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aCutGoesFromTheLastFrameToTheNextClipsFirst();
    void aShotLongerThanItsClipHoldsTheLastFrame();
    void theOutgoingPlayerRunsOutBeforeItIsPaused();

private:
    QUrl clip(int number) const
    {
        return QUrl::fromLocalFile(m_folder.filePath(u"clip%1.mp4"_s.arg(number)));
    }
    // A player showing its first frame, as the cut prerolls the next shot's;
    // null when the clip never got that far.
    static std::shared_ptr<MediaShotPlayer> prerolled(const QUrl &url)
    {
        auto player = std::make_shared<MediaShotPlayer>(url);
        if (!QTest::qWaitFor([&] { return player->isReadyToPlay(); }, 5000))
            return nullptr;
        player->preroll();
        if (!QTest::qWaitFor([&] { return !player->lastFrame().isNull(); }, 5000))
            return nullptr;
        return player;
    }

    QTemporaryDir m_folder;
};

void tst_SlatePlayback::initTestCase()
{
    QVERIFY(m_folder.isValid());
    for (int number : {1, 2})
        QVERIFY(makeClip(clip(number).toLocalFile(), number));
}

// The outgoing clip runs out and its shot ends with it: the slate goes from its last frame
// straight to the incoming clip's first, never back to the outgoing clip's start.
void tst_SlatePlayback::aCutGoesFromTheLastFrameToTheNextClipsFirst()
{
    CutSlate slate;
    SlatePlayback playback(slate);
    SlateRecorder recorder(slate);
    const auto outgoing = prerolled(clip(1));
    const auto incoming = prerolled(clip(2));
    QVERIFY(outgoing && incoming);
    QSignalSpy ended(outgoing.get(), &MediaShotPlayer::ended);
    // As the cut view does at the end of a shot's video: it pauses the others and moves on.
    connect(&playback, &SlatePlayback::visibleEnded, &playback, [&] {
        outgoing->pause();
        playback.show(incoming, true, 0);
    });
    playback.show(outgoing, true, 0);
    QVERIFY(recorder.watch([&] { return recorder.last() == FrameCode{2, 4}; }));
    QCOMPARE(ended.size(), 1);
    QVERIFY2(recorder.faultInCut(1, 2).isEmpty(),
             qPrintable(recorder.faultInCut(1, 2) + u": "_s + printed(recorder.seen())));
    QCOMPARE(playback.visiblePlayer(), incoming);
    // Rewound once it ran out, ready for its shot to be played again.
    QTRY_VERIFY(outgoing->position() < 0.05);
    QVERIFY(!outgoing->isPlaying());
}

// The service's clips are shorter than most shots: the ticks go on asking for the clip at
// offsets past its end, and the slate keeps its last frame until the shot is over.
void tst_SlatePlayback::aShotLongerThanItsClipHoldsTheLastFrame()
{
    CutSlate slate;
    SlatePlayback playback(slate);
    SlateRecorder recorder(slate);
    const auto player = prerolled(clip(1));
    QVERIFY(player);
    QElapsedTimer clock;
    QTimer tick;
    tick.setInterval(100);
    connect(&tick, &QTimer::timeout, &playback,
            [&] { playback.show(player, true, clock.elapsed() / 1000.0); });
    clock.start();
    playback.show(player, true, 0);
    tick.start();
    const double shot = 2.0 * FramesPerClip / 24;
    QVERIFY(!recorder.watch([] { return false; }, int(shot * 1000)));
    tick.stop();
    QVERIFY2(recorder.faultInCut(1, std::nullopt).isEmpty(),
             qPrintable(recorder.faultInCut(1, std::nullopt) + u": "_s + printed(recorder.seen())));
    QCOMPARE(recorder.last(), (FrameCode{1, FramesPerClip - 1}));

    // Paused in the hold, it stays there; scrubbed back to the start, it shows that frame.
    playback.show(player, false, shot - 0.1);
    QVERIFY(!recorder.watch([] { return false; }, 200));
    QCOMPARE(recorder.last(), (FrameCode{1, FramesPerClip - 1}));
    playback.show(player, false, 0.05);
    QVERIFY(recorder.watch([&] { return recorder.last() == FrameCode{1, 1}; }, 3000));
}

// The cut reaches the next shot while the outgoing clip still has its last frame or two to
// show: that player is asked to pause (as every player but the current one is), yet it plays
// out to its end, its last frame shows, and only then does the incoming clip take over.
void tst_SlatePlayback::theOutgoingPlayerRunsOutBeforeItIsPaused()
{
    CutSlate slate;
    SlatePlayback playback(slate);
    SlateRecorder recorder(slate);
    const auto outgoing = prerolled(clip(1));
    const auto incoming = prerolled(clip(2));
    QVERIFY(outgoing && incoming);
    QSignalSpy ended(outgoing.get(), &MediaShotPlayer::ended);
    playback.show(outgoing, true, 0);
    const int nearTheEnd = FramesPerClip - 3;
    QVERIFY(recorder.watch([&] { return recorder.last().frame >= nearTheEnd; }));
    outgoing->pause();
    playback.show(incoming, true, 0);
    QVERIFY(recorder.watch([&] { return recorder.last() == FrameCode{2, 4}; }));
    QCOMPARE(ended.size(), 1);
    QVERIFY2(recorder.faultInCut(1, 2).isEmpty(),
             qPrintable(recorder.faultInCut(1, 2) + u": "_s + printed(recorder.seen())));
    QTRY_VERIFY(outgoing->position() < 0.05);
}

QTEST_MAIN(tst_SlatePlayback)
#include "tst_SlatePlayback.moc"
