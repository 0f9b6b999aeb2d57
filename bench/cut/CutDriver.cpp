// The cut benchmark's driver (run offscreen):
//   generate FOLDER  writes a clone whose deliverable s1e01 has a cut of 300 shots in 50 scenes
//   ours             opens a project window on $HOME/Slatebox/bench/cut, then its cut, and times
//                    the cut view's build (from the open to the first paint of the first shot
//                    card), the filmstrip scrolled end to end in 60 jumps, the playhead dragged
//                    end to end in 60 jumps, and Right stepping through 40 shots
//   peer             a bare filmstrip: a QScrollArea of 300 plain frames of a card's size with two
//                    labels each, grouped by scene; its build and the same 60 jumps
// Frames are timed from the input to the end of the last paint it brought about. Prints one line
// of "<name>=<ms>", "<name>_median=… <name>_p95=… <name>_worst=…" and "stall_<phase>=<ms>" (the
// longest single pass of the event loop during that phase; stall_<phase>_by names the receiver
// class and event type of the longest delivery in it).
#include <cstdio>
#include <functional>
#include <string>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include "common/BenchProjectWindow.h"
#include "common/FrameClockApplication.h"
#include "common/FrameReport.h"
#include "common/FrameTimes.h"
#include "core/session/ProjectSession.h"
#include "ui/app/ProjectWindow.h"
#include "ui/cut/CutView.h"
#include "ui/cut/ShotCard.h"
#include "ui/editor/EditorPaneView.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Scenes = 50;
constexpr int ShotsPerScene = 6;
constexpr int Width = 1600;
constexpr int Height = 1000;
constexpr int Jumps = 60;
constexpr int Steps = 40;
const QString Deliverable = u"deliverables/s1e01"_s;

FrameClockApplication *app()
{
    return FrameClockApplication::instance();
}

FrameReport report("cut");

QString shotId(int scene, int shot)
{
    return u"sc%1-sh%2"_s.arg(scene, 2, 10, QChar(u'0')).arg(shot, 2, 10, QChar(u'0'));
}

QString shotsYaml()
{
    QString text = u"defaults:\n  video_model: seedance-2.5\nscenes:\n"_s;
    for (int scene = 1; scene <= Scenes; ++scene) {
        text += u"  - id: sc%1\n    slugline: %2. HARBOUR %3 - %4\n    shots:\n"_s.arg(scene)
                    .arg(scene % 3 ? u"INT"_s : u"EXT"_s)
                    .arg(scene)
                    .arg(scene % 2 ? u"NIGHT"_s : u"DAY"_s);
        for (int shot = 1; shot <= ShotsPerScene; ++shot) {
            text += u"      - id: %1\n        duration: %2\n        intent: Mara crosses the quay "
                    "towards the ferry, take %3\n        cast:\n          - ref: "
                    "characters/mara-quinn\n        camera:\n          framing: wide\n"
                    "          movement: slow push\n"_s.arg(shotId(scene, shot))
                        .arg(2 + (scene * 7 + shot * 3) % 8)
                        .arg(shot);
            if (shot % 3 == 0)
                text += u"        beats:\n          - at: 1\n            character: "
                        "characters/mara-quinn\n            text: Who still writes in pencil?\n"_s;
        }
    }
    return text;
}

bool writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

int generate(const QString &folder)
{
    const bool written =
        writeFile(folder + u"/slatebox.yaml"_s,
                  u"type: series\ntitle: Harbour Lights\ndeliverables:\n  - slug: s1e01\n"
                  "    kind: episode\n    title: \"Pilot\"\n    season: 1\n    number: 1\n"_s) &&
        writeFile(folder + u"/"_s + Deliverable + u"/shots.yaml"_s, shotsYaml()) &&
        writeFile(folder + u"/"_s + Deliverable + u"/script.fountain"_s,
                  u"Title: Pilot\n\nEXT. QUAY - NIGHT\n\nRain.\n"_s) &&
        writeFile(folder + u"/characters/mara-quinn/profile.md"_s, u"# Mara Quinn\n"_s);
    return written ? 0 : 1;
}

CutView *cutOf(ProjectWindowRoot &root)
{
    const ProjectWindow *window = root.projectWindow();
    return window ? qobject_cast<CutView *>(window->editorPane()->content()) : nullptr;
}

FrameTimes jumpThrough(QAbstractSlider &bar)
{
    bar.setValue(0);
    FrameTimes times;
    for (int i = 1; i <= Jumps; ++i) {
        const int value = int(qint64(bar.maximum()) * i / Jumps);
        times.add(report.frame(nullptr, [&] { bar.setValue(value); }));
    }
    return times;
}

void pressKey(CutView &cut, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&cut, &press);
}

// From the start, as the keys step: each step selects the next shot and opens its inspector.
FrameTimes stepThrough(CutView &cut)
{
    pressKey(cut, Qt::Key_Home);
    FrameTimes times;
    for (int i = 0; i < Steps; ++i)
        times.add(report.frame(nullptr, [&] { pressKey(cut, Qt::Key_Right); }));
    return times;
}

int runOurs()
{
    BenchProjectWindow bench(u"cut"_s);
    ProjectWindowRoot &root = bench.root();
    root.resize(Width, Height);
    root.show();
    if (!app()->runUntil([&] { return root.projectWindow() != nullptr; }, 60'000))
        report.fail("the project did not open");
    app()->settle(200);
    app()->resetLongestPass();

    const qint64 opening = app()->now();
    root.projectWindow()->session().open(Deliverable);
    const QString first = shotId(1, 1);
    const bool built = app()->runUntil([&] {
        const CutView *cut = cutOf(root);
        return cut && cut->cardFor(first) && app()->lastPaint(cut->cardFor(first)) > opening;
    });
    if (!built)
        report.fail("the cut did not show");
    CutView *cut = cutOf(root);
    report.noteValue("build", double(app()->lastPaint(cut->cardFor(first)) - opening) / 1e6);
    report.noteStall("build");
    const qint64 loading = app()->now();
    if (!app()->runUntil([&] { return !cut->isLoadingTakes(); }, 60'000))
        report.fail("the takes never finished loading");
    report.noteValue("takes", double(app()->now() - loading) / 1e6);
    report.noteStall("takes");
    if (cut->timeline().entries().size() != Scenes * ShotsPerScene)
        report.fail("the cut does not hold every shot");

    auto *filmstrip = cut->findChild<QScrollArea *>(u"cut-filmstrip"_s);
    report.note("scroll", jumpThrough(*filmstrip->horizontalScrollBar()));
    report.noteStall("scroll");
    report.note("playhead", jumpThrough(*cut->findChild<QSlider *>(u"cut-playhead"_s)));
    report.noteStall("playhead");
    cut->setFocus();
    report.note("step", stepThrough(*cut));
    report.noteStall("step");
    return 0;
}

QWidget *plainCard(int scene, int shot, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    card->setFixedSize(ShotCard::FrameWidth + 8, ShotCard::FrameHeight + 36);
    auto *layout = new QVBoxLayout(card);
    layout->addWidget(new QLabel(shotId(scene, shot), card));
    layout->addWidget(new QLabel(u"Unrendered"_s, card));
    return card;
}

QWidget *plainStrip(QWidget **firstCard)
{
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setSpacing(20);
    for (int scene = 1; scene <= Scenes; ++scene) {
        auto *column = new QWidget(strip);
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->addWidget(new QLabel(u"INT. HARBOUR %1 - NIGHT"_s.arg(scene), column));
        auto *cards = new QHBoxLayout;
        for (int shot = 1; shot <= ShotsPerScene; ++shot) {
            QWidget *card = plainCard(scene, shot, column);
            cards->addWidget(card);
            if (!*firstCard)
                *firstCard = card;
        }
        columnLayout->addLayout(cards);
        row->addWidget(column, 0, Qt::AlignTop);
    }
    row->addStretch();
    return strip;
}

int runPeer()
{
    QWidget window;
    window.resize(Width, Height);
    auto *layout = new QVBoxLayout(&window);
    layout->addStretch();
    window.show();
    app()->runUntil([&] { return app()->lastPaint(&window) > 0; });
    app()->settle(200);

    const qint64 opening = app()->now();
    auto *filmstrip = new QScrollArea(&window);
    filmstrip->setFixedHeight(CutView::FilmstripHeight);
    filmstrip->setWidgetResizable(true);
    filmstrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget *firstCard = nullptr;
    filmstrip->setWidget(plainStrip(&firstCard));
    layout->addWidget(filmstrip);
    if (!app()->runUntil([&] { return app()->lastPaint(firstCard) > opening; }))
        report.fail("the plain filmstrip did not show");
    report.noteValue("build", double(app()->lastPaint(firstCard) - opening) / 1e6);
    report.noteStall("build");
    report.note("scroll", jumpThrough(*filmstrip->horizontalScrollBar()));
    report.noteStall("scroll");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    FrameClockApplication application(argc, argv);
    const QStringList args = application.arguments();
    int status = 2;
    if (args.size() == 3 && args.at(1) == u"generate")
        return generate(args.at(2));
    if (args.size() == 2 && args.at(1) == u"ours")
        status = runOurs();
    else if (args.size() == 2 && args.at(1) == u"peer")
        status = runPeer();
    else
        std::fprintf(stderr, "usage: %s generate FOLDER | ours | peer\n", argv[0]);
    if (status == 0)
        std::printf("%s\n", report.fields().c_str() + 1);
    std::fflush(stdout);
    // The figures are out; tearing the windows down is no part of them.
    std::_Exit(status);
}
