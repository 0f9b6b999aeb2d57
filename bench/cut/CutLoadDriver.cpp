// The driver of the cut's loading figures (run offscreen), on the clone that slatebox-bench-cut
// generates at $HOME/Slatebox/bench/cut:
//   inputs CLONE OUT MEDIA  writes, from the clone's shot list, what the stand-in and the peers
//                           read: OUT/lookup-takes.json (one succeeded take without media for
//                           every shot), OUT/media-takes.json (for the first MEDIA shots one take
//                           of the cached clip "clip-NN" each) and OUT/bodies/NNN.json (the body
//                           of every shot's lookup, as the app sends it)
//   lookups                 opens the cut and times it until every shot's card shows its take
//   thumbnails N            opens the cut and times it until the first N shots have thumbnails
// Prints one line of "<name>=<ms>".
#include <algorithm>
#include <cstdio>
#include <functional>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/BenchProjectWindow.h"
#include "common/FrameClockApplication.h"
#include "common/FrameReport.h"
#include "core/cut/ShotsOutlineCache.h"
#include "core/session/ProjectSession.h"
#include "ui/app/ProjectWindow.h"
#include "ui/cut/CutView.h"
#include "ui/cut/ShotCard.h"
#include "ui/editor/EditorPaneView.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Width = 1600;
constexpr int Height = 1000;
constexpr int Timeout = 120'000;
const QString Deliverable = u"deliverables/s1e01"_s;

FrameClockApplication *app()
{
    return FrameClockApplication::instance();
}

FrameReport report("cut-load");

QString clipName(int index)
{
    return u"clip-%1"_s.arg(index, 2, 10, QChar(u'0'));
}

QJsonObject take(const QString &shotId, const std::optional<QString> &cas)
{
    QJsonObject take{{u"id"_s, QString(u"take-"_s + shotId)},
                     {u"shotId"_s, shotId},
                     {u"inputHash"_s, QString(u"hash-"_s + shotId)},
                     {u"status"_s, u"succeeded"_s},
                     {u"createdAt"_s, u"2026-01-01T00:00:00Z"_s}};
    if (cas)
        take.insert(u"outputCas"_s, *cas);
    return take;
}

bool writeJson(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) >= 0;
}

int writeInputs(const QString &clone, const QString &out, int media)
{
    QFile shotsFile(clone + u"/"_s + Deliverable + u"/shots.yaml"_s);
    if (!shotsFile.open(QIODevice::ReadOnly) || !QDir().mkpath(out + u"/bodies"_s))
        return 1;
    const QString shots = QString::fromUtf8(shotsFile.readAll());
    ShotsOutlineCache outline;
    const QList<CutTimeline::Entry> entries = outline.timeline(shots).entries();
    QJsonObject plain;
    QJsonObject withMedia;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString id = entries.at(i).id();
        plain.insert(id, QJsonArray{take(id, std::nullopt)});
        if (i < media)
            withMedia.insert(id, QJsonArray{take(id, QString(u"sha256:"_s + clipName(int(i))))});
        const QString body = out + u"/bodies/%1.json"_s.arg(i, 3, 10, QChar(u'0'));
        if (!writeJson(body, {{u"shotId"_s, id}, {u"shots"_s, shots}}))
            return 1;
    }
    return writeJson(out + u"/lookup-takes.json"_s, plain) &&
                   writeJson(out + u"/media-takes.json"_s, withMedia)
               ? 0
               : 1;
}

CutView *cutOf(ProjectWindowRoot &root)
{
    const ProjectWindow *window = root.projectWindow();
    return window ? qobject_cast<CutView *>(window->editorPane()->content()) : nullptr;
}

// Opens the project window, then the cut, and runs until `done` holds for it; the time from
// the opening of the cut.
double timeCut(const std::function<bool(CutView &)> &done)
{
    BenchProjectWindow bench(u"cut"_s);
    ProjectWindowRoot &root = bench.root();
    root.resize(Width, Height);
    root.show();
    if (!app()->runUntil([&] { return root.projectWindow() != nullptr; }, 60'000))
        report.fail("the project did not open");
    app()->settle(200);
    const qint64 opening = app()->now();
    root.projectWindow()->session().open(Deliverable);
    const bool finished = app()->runUntil(
        [&] {
            CutView *cut = cutOf(root);
            return cut && done(*cut);
        },
        Timeout);
    if (!finished)
        report.fail("the cut never got there");
    return double(app()->now() - opening) / 1e6;
}

// The cards fill in and stay filled: each check goes on from the first card still waiting, so
// the polling takes next to nothing from the cut it watches.
int runLookups()
{
    qsizetype filled = 0;
    const double ms = timeCut([&filled](CutView &cut) {
        const QList<CutTimeline::Entry> &entries = cut.timeline().entries();
        while (filled < entries.size()) {
            const ShotCard *card = cut.cardFor(entries.at(filled).id());
            if (!card || card->status() == ShotDisplayStatus::Unrendered)
                return false;
            ++filled;
        }
        return filled > 0;
    });
    report.noteValue("lookups", ms);
    return 0;
}

int runThumbnails(int count)
{
    int shown = 0;
    const double ms = timeCut([count, &shown](CutView &cut) {
        const QList<CutTimeline::Entry> &entries = cut.timeline().entries();
        if (entries.size() < count)
            return false;
        while (shown < count && !cut.thumbnail(entries.at(shown).id()).isNull())
            ++shown;
        return shown == count;
    });
    report.noteValue("thumbnails", ms);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    FrameClockApplication application(argc, argv);
    const QStringList args = application.arguments();
    int status = 2;
    if (args.size() == 5 && args.at(1) == u"inputs")
        return writeInputs(args.at(2), args.at(3), args.at(4).toInt());
    if (args.size() == 2 && args.at(1) == u"lookups")
        status = runLookups();
    else if (args.size() == 3 && args.at(1) == u"thumbnails")
        status = runThumbnails(args.at(2).toInt());
    else
        std::fprintf(stderr, "usage: %s inputs CLONE OUT MEDIA | lookups | thumbnails N\n",
                     argv[0]);
    if (status == 0)
        std::printf("%s\n", report.fields().c_str() + 1);
    std::fflush(stdout);
    // The figures are out; tearing the windows down is no part of them.
    std::_Exit(status);
}
