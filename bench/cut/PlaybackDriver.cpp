// The cut's playback benchmark driver (run offscreen), over real H.264 clips of 24 frames a
// second whose every frame carries its clip and frame number as two rows of eight light or dark
// blocks (bench/cut/run makes them with ffmpeg and puts them in the media cache):
//   generate FOLDER SHOTS  writes a clone whose deliverable s1e01 has SHOTS shots of 1 s each,
//                          ids sh001…, ten to a scene
//   switch                 opens a project window on $HOME/Slatebox/bench/cut-switch, its cut,
//                          plays it from the start and notes every frame the slate paints; for
//                          every cut from one shot to the next, the time from the first paint of
//                          the outgoing clip's last painted frame to the first paint of the
//                          incoming clip's first one
//   players                opens the cut of $HOME/Slatebox/bench/cut-players, notes the
//                          resident memory, moves the playhead to every shot in turn, each one's
//                          video shown, and notes it again
// Prints one line of "<name>=<value>" fields.
#include <algorithm>
#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QList>
#include <QSlider>

#include "common/BenchProjectWindow.h"
#include "common/FrameClockApplication.h"
#include "common/FrameReport.h"
#include "core/session/ProjectSession.h"
#include "ui/app/ProjectWindow.h"
#include "ui/cut/CutSlate.h"
#include "ui/cut/CutView.h"
#include "ui/editor/EditorPaneView.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Width = 1280;
constexpr int Height = 800;
constexpr int FramesPerClip = 24;
constexpr int ShotsPerScene = 10;
const QString Deliverable = u"deliverables/s1e01"_s;

FrameClockApplication *app()
{
    return FrameClockApplication::instance();
}

FrameReport report("cut-play");

QString shotId(int shot)
{
    return u"sh%1"_s.arg(shot, 3, 10, QChar(u'0'));
}

bool writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

int generate(const QString &folder, int shots)
{
    QString outline = u"defaults:\n  video_model: seedance-2.5\nscenes:\n"_s;
    for (int shot = 1; shot <= shots; ++shot) {
        if ((shot - 1) % ShotsPerScene == 0)
            outline += u"  - id: sc%1\n    slugline: INT. HARBOUR %1 - NIGHT\n    shots:\n"_s.arg(
                (shot - 1) / ShotsPerScene + 1);
        outline += u"      - id: %1\n        duration: 1\n        intent: The ferry docks.\n"_s.arg(
            shotId(shot));
    }
    const bool written =
        writeFile(folder + u"/slatebox.yaml"_s,
                  u"type: series\ntitle: Harbour Lights\ndeliverables:\n  - slug: s1e01\n"
                  "    kind: episode\n    title: \"Pilot\"\n    season: 1\n    number: 1\n"_s) &&
        writeFile(folder + u"/"_s + Deliverable + u"/shots.yaml"_s, outline) &&
        writeFile(folder + u"/"_s + Deliverable + u"/script.fountain"_s,
                  u"Title: Pilot\n\nEXT. QUAY - NIGHT\n\nRain.\n"_s);
    return written ? 0 : 1;
}

struct FrameCode {
    int clip = -1; // -1: invalid, black or unreadable
    int frame = -1;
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

CutView *cutOf(ProjectWindowRoot &root)
{
    const ProjectWindow *window = root.projectWindow();
    return window ? qobject_cast<CutView *>(window->editorPane()->content()) : nullptr;
}

// The project window with the cut open, its takes looked up and its first frame on the slate.
CutView &openCut(ProjectWindowRoot &root)
{
    root.resize(Width, Height);
    root.show();
    if (!app()->runUntil([&] { return root.projectWindow() != nullptr; }, 60'000))
        report.fail("the project did not open");
    app()->settle(200);
    root.projectWindow()->session().open(Deliverable);
    if (!app()->runUntil([&] { return cutOf(root) != nullptr; }))
        report.fail("the cut did not open");
    CutView &cut = *cutOf(root);
    if (!app()->runUntil([&] { return !cut.isLoadingTakes(); }, 60'000))
        report.fail("the takes never finished loading");
    if (!app()->runUntil([&] { return codeOf(cut.slate()->frame()).clip == 1; }, 20'000))
        report.fail("the first shot's video never showed");
    app()->settle(300);
    return cut;
}

// Every frame the slate paints, with the time of its first paint.
class PaintedFrames final : public QObject {
public:
    struct Painted {
        qint64 at;
        FrameCode code;
    };

    explicit PaintedFrames(CutSlate &slate)
        : QObject(&slate)
        , m_slate(slate)
    {
        slate.installEventFilter(this);
    }

    const QList<Painted> &frames() const { return m_frames; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const QImage &frame = m_slate.frame();
        if (frame.cacheKey() != m_key) {
            m_key = frame.cacheKey();
            m_frames.append({app()->now(), m_slate.isShowingVideo() ? codeOf(frame) : FrameCode{}});
        }
        return false;
    }

private:
    CutSlate &m_slate;
    qint64 m_key = 0;
    QList<Painted> m_frames;
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int runSwitch()
{
    BenchProjectWindow bench(u"cut-switch"_s);
    CutView &cut = openCut(bench.root());
    const int shots = int(cut.timeline().entries().size());
    auto *painted = new PaintedFrames(*cut.slate());
    cut.setFocus();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(&cut, &space);
    const auto reachedLast = [&] {
        const QList<PaintedFrames::Painted> &frames = painted->frames();
        return !frames.isEmpty() && frames.last().code.clip == shots &&
               frames.last().code.frame >= 4;
    };
    if (!app()->runUntil(reachedLast, shots * 1000 + 20'000))
        report.fail("playback never reached the last shot");

    // A frame is bad when it is invalid or black, goes back within its clip, belongs to neither
    // the clip on screen nor the next one, or opens a clip anywhere but at its first frame.
    int bad = 0;
    int skipped = 0;
    QList<double> gaps;
    FrameCode previous;
    qint64 previousAt = 0;
    for (const PaintedFrames::Painted &frame : painted->frames()) {
        const FrameCode code = frame.code;
        if (qEnvironmentVariableIsSet("SLATEBOX_BENCH_TRACE"))
            std::fprintf(stderr, "%.1f %d:%d\n", frame.at / 1e6, code.clip, code.frame);
        if (code.clip < 0) {
            ++bad;
            continue;
        }
        if (previous.clip < 0) {
            previous = code;
            previousAt = frame.at;
            continue;
        }
        if (code.clip == previous.clip) {
            if (code.frame < previous.frame)
                ++bad;
            else
                skipped += std::max(0, code.frame - previous.frame - 1);
        } else if (code.clip == previous.clip + 1 && code.frame == 0) {
            skipped += std::max(0, FramesPerClip - 1 - previous.frame);
            gaps.append(double(frame.at - previousAt) / 1e6);
        } else {
            ++bad;
            continue;
        }
        previous = code;
        previousAt = frame.at;
    }
    report.noteValue("switch_median", median(gaps));
    report.noteValue("switch_worst",
                     gaps.isEmpty() ? 0 : *std::max_element(gaps.begin(), gaps.end()));
    report.noteValue("switches", double(gaps.size()));
    report.noteValue("bad", bad);
    report.noteValue("skipped", skipped);
    report.noteValue("painted", double(painted->frames().size()));
    return 0;
}

double residentMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

int runPlayers()
{
    BenchProjectWindow bench(u"cut-players"_s);
    CutView &cut = openCut(bench.root());
    const QList<CutTimeline::Entry> entries = cut.timeline().entries();
    app()->settle(500);
    report.noteValue("rss_before", residentMegabytes());
    // Shot by shot with the playhead's slider, as a drag that stops on every shot would; Right
    // would open each shot's inspector too, with a take player of its own.
    auto *playhead = cut.findChild<QSlider *>(u"cut-playhead"_s);
    int unshown = 0;
    for (qsizetype shot = 1; shot < entries.size(); ++shot) {
        playhead->setValue(int(entries.at(shot).start * 1000) + 100);
        // Until the shot's own video is on the slate, as someone looking at each shot would wait.
        const int clip = int(shot) + 1;
        if (!app()->runUntil([&] { return codeOf(cut.slate()->frame()).clip == clip; }, 5000))
            ++unshown;
        app()->settle(50);
    }
    app()->settle(1000);
    report.noteValue("rss_after", residentMegabytes());
    report.noteValue("players", double(cut.players().size()));
    report.noteValue("unshown", unshown);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    FrameClockApplication application(argc, argv);
    const QStringList args = application.arguments();
    int status = 2;
    if (args.size() == 4 && args.at(1) == u"generate")
        return generate(args.at(2), args.at(3).toInt());
    if (args.size() == 2 && args.at(1) == u"switch")
        status = runSwitch();
    else if (args.size() == 2 && args.at(1) == u"players")
        status = runPlayers();
    else
        std::fprintf(stderr, "usage: %s generate FOLDER SHOTS | switch | players\n", argv[0]);
    if (status == 0)
        std::printf("%s\n", report.fields().c_str() + 1);
    std::fflush(stdout);
    // The figures are out; tearing the windows down is no part of them.
    std::_Exit(status);
}
