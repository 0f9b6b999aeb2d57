// The filmstrip's first frames, made from real H.264 clips in the media cache: the picture of the
// take that stands for each shot, pinned or not.
#include <atomic>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "core/project/DeliverableRef.h"
#include "core/project/SidebarBuilder.h"
#include "core/service/MediaCache.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/CutSession.h"
#include "core/session/ProjectSession.h"
#include "support/OneSceneCut.h"
#include "ui/cut/CutThumbnails.h"
#include "ui/cut/FirstFrameGrab.h"

namespace {

const QString deliverable = u"deliverables/s1e01"_qs;
constexpr int FrameTimeout = 15000;

using OneSceneCut::memorySession;
using OneSceneCut::outline;
using OneSceneCut::shotId;

// Nothing listens there: every take lookup fails at once and leaves the takes the test set.
ServiceClient offline()
{
    return ServiceClient(SlateboxAPI(QUrl(u"http://127.0.0.1:9"_qs), u"alice-token-1"_qs));
}

QString address(const QString &colour)
{
    return u"sha256:clip-"_qs + colour;
}

// A one-second 640×360 clip of one colour, cached under its address.
bool makeClip(const QString &colour)
{
    const std::optional<QString> path = MediaCache::filePath(address(colour));
    if (!path || !QDir().mkpath(QFileInfo(*path).path()))
        return false;
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_qs, {u"-v"_qs, u"error"_qs, u"-y"_qs, u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                                u"color=c=%1:s=640x360:r=24:d=1"_qs.arg(colour), u"-c:v"_qs,
                                u"libx264"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs, *path});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

Take take(const QString &shot, const QString &colour)
{
    Take take;
    take.id = shot + u"-"_qs + colour;
    take.shotId = shot;
    take.inputHash = u"hash-"_qs + shot;
    take.status = u"succeeded"_qs;
    take.outputCas = address(colour);
    take.createdAt = u"2026-01-01T00:00:00Z"_qs;
    return take;
}

// The colour in the middle of the picture: "red", "blue", or empty for anything else.
QString colourOf(const QImage &image)
{
    if (image.isNull())
        return {};
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    if (middle.red() > 180 && middle.green() < 80 && middle.blue() < 80)
        return u"red"_qs;
    if (middle.blue() > 180 && middle.red() < 80 && middle.green() < 80)
        return u"blue"_qs;
    return {};
}

} // namespace

class tst_CutThumbnails : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aPinnedTakeShowsItsOwnPicture();
    void eachClipIsDecodedOnceOffTheUiThread();
    void aClipWithoutFramesIsSkipped();
    void aGrabGoneBeforeItsPictureHearsNothing();
};

void tst_CutThumbnails::initTestCase()
{
    if (QStandardPaths::findExecutable(u"ffmpeg"_qs).isEmpty())
        QSKIP("needs ffmpeg to make the clips");
    QVERIFY(makeClip(u"red"_qs));
    QVERIFY(makeClip(u"blue"_qs));
}

// Shot sh00 has a red and a blue take: the red one stands for it until the blue one is pinned,
// and the card's picture follows.
void tst_CutThumbnails::aPinnedTakeShowsItsOwnPicture()
{
    const auto project = memorySession(outline(2));
    CutSession cut(*project, deliverable, offline());
    CutThumbnails thumbnails(cut);
    const Take red = take(shotId(0), u"red"_qs);
    const Take blue = take(shotId(0), u"blue"_qs);
    cut.setTakes(shotId(0), {red, blue});
    QTRY_COMPARE_WITH_TIMEOUT(colourOf(thumbnails.thumbnail(shotId(0))), u"red"_qs, FrameTimeout);
    QCOMPARE(thumbnails.thumbnail(shotId(0)).width(), CutThumbnails::MaximumWidth);
    QVERIFY(thumbnails.thumbnail(shotId(1)).isNull());

    cut.pin(blue);
    QVERIFY(cut.isPinnedTake(blue));
    QTRY_COMPARE_WITH_TIMEOUT(colourOf(thumbnails.thumbnail(shotId(0))), u"blue"_qs, FrameTimeout);
    cut.unpin(blue);
    QCOMPARE(colourOf(thumbnails.thumbnail(shotId(0))), u"red"_qs);
}

// Eight shots take turns between two clips, and their takes change twice while the first frames
// are on their way: each clip is still decoded once, and its frame is turned into a picture on a
// worker thread, never on the UI thread.
void tst_CutThumbnails::eachClipIsDecodedOnceOffTheUiThread()
{
    constexpr int Shots = 8;
    const auto project = memorySession(outline(Shots));
    CutSession cut(*project, deliverable, offline());
    std::atomic<int> conversions = 0;
    std::atomic<int> onUiThread = 0;
    QThread *const uiThread = QThread::currentThread();
    CutThumbnails thumbnails(cut, [&](const QVideoFrame &frame, int maximumWidth) {
        ++conversions;
        if (QThread::currentThread() == uiThread)
            ++onUiThread;
        return FirstFrameGrab::picture(frame, maximumWidth);
    });
    const auto colourFor = [](int shot) { return shot % 2 ? u"blue"_qs : u"red"_qs; };
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < Shots; ++i)
            cut.setTakes(shotId(i), {take(shotId(i), colourFor(i))});
    }
    for (int i = 0; i < Shots; ++i) {
        QTRY_COMPARE_WITH_TIMEOUT(colourOf(thumbnails.thumbnail(shotId(i))), colourFor(i),
                                  FrameTimeout);
    }
    QVERIFY(thumbnails.isIdle());
    cut.setTakes(shotId(0), {take(shotId(0), u"red"_qs)});
    QTest::qWait(200);
    QCOMPARE(conversions.load(), 2);
    QCOMPARE(onUiThread.load(), 0);
}

// A cached file that is no video: no picture, nothing left waiting, and the shot next to it still
// gets its own.
void tst_CutThumbnails::aClipWithoutFramesIsSkipped()
{
    const std::optional<QString> path = MediaCache::filePath(address(u"broken"_qs));
    QVERIFY(path);
    QFile broken(*path);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    const auto project = memorySession(outline(2));
    CutSession cut(*project, deliverable, offline());
    CutThumbnails thumbnails(cut);
    cut.setTakes(shotId(0), {take(shotId(0), u"broken"_qs)});
    cut.setTakes(shotId(1), {take(shotId(1), u"red"_qs)});
    // GStreamer may hold the event loop while it gives up on the broken file, so the good clip's
    // picture is allowed that long on top of its own time.
    QTRY_COMPARE_WITH_TIMEOUT(colourOf(thumbnails.thumbnail(shotId(1))), u"red"_qs,
                              FrameTimeout + FirstFrameGrab::TimeoutMilliseconds);
    QTRY_VERIFY_WITH_TIMEOUT(thumbnails.isIdle(), FirstFrameGrab::TimeoutMilliseconds + 2000);
    QVERIFY(thumbnails.thumbnail(shotId(0)).isNull());
}

// The cut closes while a first frame is still being turned into a picture on a worker.
void tst_CutThumbnails::aGrabGoneBeforeItsPictureHearsNothing()
{
    const std::optional<QString> path = MediaCache::filePath(address(u"red"_qs));
    QVERIFY(path);
    std::atomic<bool> converting = false;
    auto grab =
        std::make_unique<FirstFrameGrab>(QUrl::fromLocalFile(*path), CutThumbnails::MaximumWidth,
                                         [&](const QVideoFrame &frame, int maximumWidth) {
                                             converting = true;
                                             QThread::msleep(300);
                                             return FirstFrameGrab::picture(frame, maximumWidth);
                                         });
    int heard = 0;
    connect(grab.get(), &FirstFrameGrab::finished, this, [&] { ++heard; });
    QTRY_VERIFY_WITH_TIMEOUT(converting.load(), FrameTimeout);
    grab.reset();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(100);
    QCOMPARE(heard, 0);
}

QTEST_MAIN(tst_CutThumbnails)
#include "tst_CutThumbnails.moc"
