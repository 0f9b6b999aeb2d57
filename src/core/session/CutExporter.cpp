#include "core/session/CutExporter.h"

#include <chrono>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include "core/base/AtomicFile.h"
#include "core/base/HttpsOrLoopback.h"
#include "core/base/UserFacingError.h"
#include "core/cut/CutExportPlan.h"
#include "core/cut/EdlWriter.h"
#include "core/cut/MltProjectWriter.h"
#include "core/cut/Mp4VideoTrack.h"
#include "core/service/MediaCache.h"
#include "core/session/CutSession.h"
#include "core/tasks/OffThread.h"
#include "core/tasks/OwnedTask.h"

namespace {

// A take's file in the cache, once it is there.
std::optional<QString> cachedFile(const Take &take)
{
    if (!take.outputCas)
        return std::nullopt;
    const std::optional<QUrl> local = MediaCache::localURL(*take.outputCas);
    return local ? std::optional(local->toLocalFile()) : std::nullopt;
}

// Where the service hands the take out, if the app would download from there.
std::optional<QUrl> remoteUrl(const Take &take)
{
    if (!take.outputCas || !take.outputUrl)
        return std::nullopt;
    const QUrl url(*take.outputUrl, QUrl::StrictMode);
    return HttpsOrLoopback::allows(url) ? std::optional(url) : std::nullopt;
}

// Waits for a download that another part of the app started (the cut's take lookups fetch what
// they find missing): done when the file is there, given up when nobody fetches it any more.
QCoro::Task<void> awaitOtherDownload(QString address)
{
    using namespace std::chrono_literals;
    QDeadlineTimer deadline(120s);
    while (!MediaCache::localURL(address) && !deadline.hasExpired()) {
        if (MediaCache::claim(address).claimed) {
            MediaCache::release(address);
            co_return;
        }
        co_await QCoro::sleepFor(100ms);
    }
}

struct Source {
    Take take;
    QString file; // in the cache
};

// Copies each cache file to its place in `folder`. A failed or cancelled copy takes back what it
// copied, and the folder when it made it, so no half-filled folder is left.
std::optional<QString> copyBeside(const QHash<QString, QString> &copies, const QString &folder,
                                  const std::atomic_bool &cancelled)
{
    if (copies.isEmpty())
        return std::nullopt;
    const bool madeFolder = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        return u"Couldn't create the folder %1."_qs.arg(folder);
    QStringList copied;
    const auto takeBack = [&] {
        for (const QString &file : std::as_const(copied))
            QFile::remove(file);
        if (madeFolder)
            QDir().rmdir(folder);
    };
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        if (cancelled) {
            takeBack();
            return std::nullopt;
        }
        QFile::remove(it.value());
        QFile source(it.key());
        if (!source.copy(it.value())) {
            takeBack();
            return u"Couldn't copy %1: %2"_qs.arg(QFileInfo(it.key()).fileName(),
                                                  source.errorString());
        }
        copied.append(it.value());
    }
    return std::nullopt;
}

// The export itself, on a pool thread: reads the clips, stops for shots without one when asked,
// copies the files that go beside the export, and writes it.
std::optional<QString> writeExport(const QString &title, const CutTimeline &timeline,
                                   const QHash<QString, Source> &sources,
                                   const CutExportOptions &options,
                                   const std::atomic_bool &cancelled)
{
    const QString folder = CutExporter::mediaFolder(options.path);
    QHash<QString, QString> copies; // cache file → where it goes
    const auto takeFor = [&](const QString &shotId) -> std::optional<Take> {
        const auto it = sources.constFind(shotId);
        return it == sources.cend() ? std::nullopt : std::optional(it->take);
    };
    const auto clipFor = [&](const Take &take) -> std::optional<CutExportPlan::Clip> {
        const QString file = sources.value(take.shotId).file;
        const std::optional<Mp4VideoTrack> track = Mp4VideoTrack::read(file);
        if (!track || track->frames <= 0)
            return std::nullopt;
        QString media = file;
        // An edit list names reels, not files: nothing goes beside it.
        if (options.media == CutExportOptions::Media::Copy &&
            options.format == CutExportOptions::Format::MltProject) {
            const QString name = QFileInfo(file).fileName();
            copies.insert(file, folder + u'/' + name);
            // Relative to the export, so the export and its folder move together.
            media = QFileInfo(folder).fileName() + u'/' + name;
        }
        return CutExportPlan::Clip{media, track->frames, track->frameRate, track->width,
                                   track->height};
    };
    const CutExportPlan plan = CutExportPlan::build(title, timeline, takeFor, clipFor);
    if (options.missingTakes == CutExportOptions::MissingTakes::Stop &&
        !plan.gapShotIds().isEmpty())
        return CutExporter::missingTakesMessage(plan.gapShotIds());

    if (cancelled)
        return std::nullopt;
    if (std::optional<QString> error = copyBeside(copies, folder, cancelled))
        return error;
    if (cancelled)
        return std::nullopt;
    const QByteArray bytes = options.format == CutExportOptions::Format::Edl
                                 ? EdlWriter::write(plan).toUtf8()
                                 : MltProjectWriter::write(plan);
    QString error;
    if (!AtomicFile::write(options.path, bytes, &error))
        return u"Couldn't write %1: %2"_qs.arg(QFileInfo(options.path).fileName(), error);
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> writeLater(QString title, CutTimeline timeline,
                                               QHash<QString, Source> sources,
                                               CutExportOptions options,
                                               std::shared_ptr<std::atomic_bool> cancelled)
{
    return OffThread::run([title = std::move(title), timeline = std::move(timeline),
                           sources = std::move(sources), options = std::move(options),
                           cancelled = std::move(cancelled)] {
        return writeExport(title, timeline, sources, options, *cancelled);
    });
}

} // namespace

CutExporter::CutExporter(CutSession &cut, QObject *parent)
    : QObject(parent)
    , m_cut(cut)
{
}

void CutExporter::start(CutExportOptions options)
{
    if (m_running)
        return;
    setRunning(true);
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    OwnedTask::start(this, run(QPointer(this), std::move(options), ++m_generation, m_cancelled),
                     &CutExporter::fail);
}

void CutExporter::cancel()
{
    if (m_cancelled)
        *m_cancelled = true;
    ++m_generation;
    setRunning(false);
}

QString CutExporter::mediaFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + u" media"_qs);
}

QString CutExporter::missingTakesMessage(const QStringList &shotIds)
{
    return u"These shots have no rendered take: %1."_qs.arg(shotIds.join(u", "_qs));
}

void CutExporter::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged(running);
}

void CutExporter::fail(std::exception_ptr error)
{
    setRunning(false);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        emit finished(UserFacingError::describe(e));
    }
}

QList<CutExporter::ShotTake> CutExporter::shotTakes() const
{
    QList<ShotTake> list;
    for (const CutTimeline::Entry &entry : m_cut.timeline().entries())
        list.append({entry.id(), m_cut.displayTake(entry.id())});
    return list;
}

QCoro::Task<void> CutExporter::run(QPointer<CutExporter> exporter, CutExportOptions options,
                                   int generation, std::shared_ptr<std::atomic_bool> cancelled)
{
    using namespace std::chrono_literals;
    const auto live = [&] { return exporter && exporter->m_generation == generation; };
    // Never ends inside `start`: its caller connects and shows the run first.
    co_await QCoro::sleepFor(0ms);
    if (!live())
        co_return;
    const QList<ShotTake> shots = exporter->shotTakes();
    const CutTimeline timeline = exporter->m_cut.timeline();
    const QString title = exporter->m_cut.deliverable();

    QList<Take> missing;
    int total = 0;
    for (const ShotTake &shot : shots) {
        if (!shot.take || !shot.take->outputCas)
            continue;
        ++total;
        if (!cachedFile(*shot.take) && remoteUrl(*shot.take))
            missing.append(*shot.take);
    }
    int done = total - int(missing.size());
    emit exporter->progressChanged(done, total);
    for (const Take &take : std::as_const(missing)) {
        // A failed download leaves the shot without media, as a shot without a take.
        co_await MediaCache::ensureCached(*take.outputCas, *remoteUrl(take));
        if (live() && !cachedFile(take))
            co_await awaitOtherDownload(*take.outputCas);
        if (!live())
            co_return;
        emit exporter->progressChanged(++done, total);
    }

    QHash<QString, Source> sources;
    for (const ShotTake &shot : shots) {
        if (shot.take) {
            if (const std::optional<QString> file = cachedFile(*shot.take))
                sources.insert(shot.shotId, {*shot.take, *file});
        }
    }
    const std::optional<QString> error =
        co_await writeLater(title, timeline, sources, options, cancelled);
    if (!live())
        co_return;
    exporter->setRunning(false);
    emit exporter->finished(error);
}
