#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include "core/app/AppState.h"
#include "core/app/UpdaterModel.h"
#include "core/cut/EdlReader.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/MemorySettingsStore.h"
#include "core/platform/SettingsStore.h"
#include "core/service/AccountSession.h"
#include "core/service/MediaCache.h"
#include "core/service/RenderBody.h"
#include "core/service/SharedNetwork.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/CutExporter.h"
#include "core/session/ProjectSession.h"
#include "support/ServerProcess.h"
#include "ui/app/AppCommands.h"
#include "ui/app/AppWindows.h"
#include "ui/app/ProjectWindow.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/cut/CutExportSheet.h"
#include "ui/cut/CutView.h"
#include "ui/editor/EditorPaneView.h"
#include "ui/support/CutWindow.h"
#include "ui/support/NoWindows.h"
#include "ui/support/Screenshots.h"
#include "ui/support/ServiceProject.h"
#include "ui/widgets/ErrorLabel.h"

namespace {

const QString token = u"alice-token-1"_qs;
const QString deliverable = u"deliverables/s1e01"_qs;
// The template's cut: 4 s, 3 s, 5 s and 3 s at the clips' 24 fps; the service's clips last 3 s.
constexpr int Rate = 24;
const QStringList shotIds{u"sc01-sh01"_qs, u"sc01-sh02"_qs, u"sc02-sh01"_qs, u"sc02-sh02"_qs};
const QList<int> firstFrames{0, 96, 168, 288};
constexpr int TotalFrames = 360;
const QString unrendered = u"sc01-sh02"_qs;

// Runs a tool to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Frame `index` of a video, small, as an image.
QImage frameOf(const QString &video, int index, const QString &scratch)
{
    const QString out = scratch + u"/frame-%1.png"_qs.arg(index);
    QFile::remove(out);
    if (!run(u"ffmpeg"_qs,
             {u"-v"_qs, u"error"_qs, u"-i"_qs, video, u"-vf"_qs,
              u"select=eq(n\\,%1),scale=320:180"_qs.arg(index), u"-frames:v"_qs, u"1"_qs, out}))
        return {};
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// Mean difference per channel, 0–255, over the band where the service's clips draw the shot id
// (the rest of their picture is the same plain colour in every clip).
double difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QRect band(a.width() / 8, a.height() / 4, a.width() * 3 / 4, a.height() / 4);
    double sum = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * band.width() * band.height());
}

// The cut's takes are looked up and its cards show their first frames: a window closed while a
// frame is still being converted off the UI thread trips Qt's check on the continuation's
// context.
bool settled(CutView &cut)
{
    return QTest::qWaitFor(
        [&cut] {
            if (cut.isLoadingTakes())
                return false;
            return std::all_of(shotIds.cbegin(), shotIds.cend(), [&cut](const QString &id) {
                return id == unrendered || !cut.thumbnail(id).isNull();
            });
        },
        20000);
}

} // namespace

class tst_CutExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theMltProjectRendersAsTheCutPlays();
    void anEditListStopsForShotsWithoutATakeThenExports();
    void theSheetShowsDownloadProgress();
    void aCancelledExportWritesNothing();

private:
    // A project window on `m_ref` with the deliverable's cut open.
    std::unique_ptr<ProjectWindowRoot> openCut()
    {
        return CutWindow::open(m_ref, *m_commands, deliverable);
    }
    static CutView *cutOf(ProjectWindowRoot &window) { return CutWindow::cutOf(window); }
    CutExportSheet *openSheet(CutView &cut, const QString &path);

    ServerProcess m_server;
    NoWindows m_windows;
    AccountSession *m_account = nullptr;
    AppState *m_appState = nullptr;
    AppCommands *m_commands = nullptr;
    ProjectRef m_ref;
    QTemporaryDir m_out;
};

void tst_CutExport::initTestCase()
{
    QVERIFY(!QStandardPaths::findExecutable(u"melt"_qs).isEmpty());
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token, u"--render-seconds"_qs, u"1"_qs}),
             qPrintable(m_server.errorString()));
    qputenv("SLATEBOX_API_BASE_URL", m_server.baseUrl().toString().toUtf8());
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
    SettingsStore::setCurrent(std::make_shared<MemorySettingsStore>());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    m_account = new AccountSession([](const QUrl &) {}, this);
    m_appState = new AppState(this);
    m_commands = new AppCommands(*m_account, *m_appState, UpdaterModel::shared(), m_windows, this);
    m_ref = ServiceProject::createAndClone(u"alice"_qs, u"reel"_qs);
    QVERIFY(m_ref.isValid());

    // Every shot but one rendered; the first and third outlast their 3 s clips.
    const QString shots = [this] {
        auto window = openCut();
        CutView *cut = cutOf(*window);
        return cut ? window->session()->files().index().value(cut->shotsPath()).contents
                   : QString();
    }();
    QVERIFY(!shots.isEmpty());
    for (const QString &id : shotIds) {
        if (id != unrendered)
            QVERIFY2(ServiceProject::renderShot(m_ref, shots, id), qPrintable(id));
    }
}

void tst_CutExport::cleanupTestCase()
{
    SharedNetwork::abortAll();
    SettingsStore::setCurrent(nullptr);
    m_server.stop();
}

CutExportSheet *tst_CutExport::openSheet(CutView &cut, const QString &path)
{
    auto *button = cut.findChild<QPushButton *>(u"cut-export"_qs);
    if (!button || !button->isVisible())
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    auto *sheet = cut.findChild<CutExportSheet *>();
    if (!sheet || !QTest::qWaitForWindowExposed(sheet))
        return nullptr;
    sheet->findChild<QLineEdit *>(u"cut-export-path"_qs)->setText(path);
    return sheet;
}

// The exported project, rendered by melt: as long as the cut, each shot starting on its own
// picture, the held shot ending on its clip's last frame, the gap showing a slate.
void tst_CutExport::theMltProjectRendersAsTheCutPlays()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    QVERIFY(settled(*cut));
    // File ▸ Export Cut… opens the sheet of the cut on screen.
    m_commands->setFocusedSession(window->session());
    QAction *command = m_commands->action(AppCommands::Command::ExportCut);
    QVERIFY(command->isEnabled());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    command->trigger();
    QTRY_VERIFY(cut->findChild<CutExportSheet *>());
    cut->findChild<CutExportSheet *>()->close();
    QTRY_VERIFY(!cut->findChild<CutExportSheet *>());

    const QString path = m_out.filePath(u"pilot.mlt"_qs);
    CutExportSheet *sheet = openSheet(*cut, path);
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    Screenshots::save(sheet, u"cut-export-sheet"_qs);
    QSignalSpy finished(&sheet->exporter(), &CutExporter::finished);
    QTest::mouseClick(sheet->findChild<QPushButton *>(u"cut-export-confirm"_qs), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(finished.first().first().value<std::optional<QString>>(), std::nullopt);
    QTRY_VERIFY(!cut->findChild<CutExportSheet *>());
    // The takes sit beside the project, which names them relative to itself.
    QCOMPARE(QDir(m_out.filePath(u"pilot media"_qs)).entryList(QDir::Files).size(), 3);

    const QString video = m_out.filePath(u"pilot.mkv"_qs);
    QVERIFY(run(u"melt"_qs, {u"-quiet"_qs, path, u"-consumer"_qs, u"avformat:"_qs + video,
                             u"vcodec=ffv1"_qs, u"an=1"_qs}));
    const std::optional<QByteArray> count =
        run(u"ffprobe"_qs,
            {u"-v"_qs, u"error"_qs, u"-count_frames"_qs, u"-select_streams"_qs, u"v:0"_qs,
             u"-show_entries"_qs, u"stream=nb_read_frames"_qs, u"-of"_qs, u"csv=p=0"_qs, video});
    QVERIFY(count);
    QCOMPARE(count->trimmed().toInt(), TotalFrames);

    QHash<QString, QImage> firstOfTake;
    for (const QString &id : shotIds) {
        if (id == unrendered)
            continue;
        const std::optional<QUrl> file =
            MediaCache::localURL(*cut->cutSession().displayTake(id)->outputCas);
        QVERIFY(file);
        firstOfTake.insert(id, frameOf(file->toLocalFile(), 0, m_out.path()));
    }
    for (qsizetype i = 0; i < shotIds.size(); ++i) {
        const QImage frame = frameOf(video, firstFrames[i], m_out.path());
        QVERIFY(!frame.isNull());
        if (shotIds[i] == unrendered) {
            // A dark slate with the shot's id in white over it.
            const QRgb corner = frame.pixel(2, 2);
            QVERIFY2(qAbs(qRed(corner) - 0x20) < 8 && qAbs(qBlue(corner) - 0x20) < 8,
                     qPrintable(QString::number(corner, 16)));
            int bright = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    bright += qGray(frame.pixel(x, y)) > 200;
            QVERIFY(bright > 20);
            continue;
        }
        const double own = difference(frame, firstOfTake.value(shotIds[i]));
        for (auto it = firstOfTake.cbegin(); it != firstOfTake.cend(); ++it) {
            if (it.key() != shotIds[i])
                QVERIFY2(own * 2 < difference(frame, it.value()), qPrintable(shotIds[i]));
        }
        QVERIFY2(own < 3, qPrintable(QString::number(own)));
    }
    // The first shot's last second holds its clip's last frame.
    const QString firstTake =
        MediaCache::localURL(*cut->cutSession().displayTake(shotIds[0])->outputCas)->toLocalFile();
    QVERIFY(difference(frameOf(video, 95, m_out.path()), frameOf(firstTake, 71, m_out.path())) < 4);
}

void tst_CutExport::anEditListStopsForShotsWithoutATakeThenExports()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    QVERIFY(settled(*cut));
    const QString path = m_out.filePath(u"list.edl"_qs);
    CutExportSheet *sheet = openSheet(*cut, path);
    QVERIFY(sheet);
    auto *format = sheet->findChild<QComboBox *>(u"cut-export-format"_qs);
    format->setCurrentIndex(1);
    QVERIFY(!sheet->findChild<QRadioButton *>(u"cut-export-copy"_qs)->isEnabled());
    sheet->findChild<QRadioButton *>(u"cut-export-stop"_qs)->click();
    QSignalSpy finished(&sheet->exporter(), &CutExporter::finished);
    auto *confirm = sheet->findChild<QPushButton *>(u"cut-export-confirm"_qs);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The export may end inside the click, when its work on the pool is done before it is
    // awaited: count the signals rather than wait for the next one.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    auto *error = sheet->findChild<ErrorLabel *>(u"cut-export-error"_qs);
    QCOMPARE(error->message(), CutExporter::missingTakesMessage({unrendered}));
    QVERIFY(error->isVisible());
    QVERIFY(sheet->isVisible());
    QVERIFY(!QFile::exists(path));
    Screenshots::save(sheet, u"cut-export-sheet-error"_qs);

    sheet->findChild<QRadioButton *>(u"cut-export-gap"_qs)->click();
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 30000);
    QCOMPARE(finished.last().first().value<std::optional<QString>>(), std::nullopt);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!QFile::exists(CutExporter::mediaFolder(path)));
    const EdlReader::List list = EdlReader::read(QString::fromUtf8(file.readAll()), Rate);
    // Three takes, two of them held by a freeze, and black for the shot without one.
    QCOMPARE(list.events.size(), 6);
    QCOMPARE(list.events.last().recordOut, TotalFrames);
    QCOMPARE(list.events[2].reel, u"BL"_qs);
    QCOMPARE(list.events[2].clipName, unrendered);
    QVERIFY(list.events[1].freeze);
}

// Progress as the sheet shows it while takes download (driven here through the exporter's
// signals: the reference service answers faster than a screenshot can be taken).
void tst_CutExport::theSheetShowsDownloadProgress()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    QVERIFY(settled(*cut));
    CutExportSheet *sheet = cut->showExportSheet();
    QTRY_VERIFY(sheet->isVisible());
    // Every control is in the Tab chain, in reading order, and says what it is.
    const QStringList controls{
        u"cut-export-format"_qs,    u"cut-export-path"_qs,   u"cut-export-choose"_qs,
        u"cut-export-gap"_qs,       u"cut-export-stop"_qs,   u"cut-export-copy"_qs,
        u"cut-export-reference"_qs, u"cut-export-cancel"_qs, u"cut-export-confirm"_qs};
    QStringList chain;
    QWidget *first = sheet->findChild<QWidget *>(controls.first());
    for (QWidget *w = first; chain.size() < controls.size(); w = w->nextInFocusChain()) {
        if (controls.contains(w->objectName()) && !chain.contains(w->objectName())) {
            QVERIFY(w->focusPolicy() & Qt::TabFocus);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(w->objectName()));
            chain << w->objectName();
        }
        if (w->nextInFocusChain() == first)
            break;
    }
    QCOMPARE(chain, controls);
    emit sheet->exporter().runningChanged(true);
    emit sheet->exporter().progressChanged(1, 3);
    auto *confirm = sheet->findChild<QPushButton *>(u"cut-export-confirm"_qs);
    QVERIFY(!confirm->isEnabled());
    QCOMPARE(confirm->text(), u"Exporting…"_qs);
    QVERIFY(sheet->findChild<QWidget *>(u"cut-export-progress"_qs)->isVisible());
    QVERIFY(sheet->findChild<QPushButton *>(u"cut-export-cancel"_qs)->isEnabled());
    Screenshots::save(sheet, u"cut-export-sheet-progress"_qs);
    emit sheet->exporter().runningChanged(false);
}

// The takes' files leave the cache first, so the export has to download them; Cancel right
// after Export closes the sheet, and once the downloads and the pool's work are over, nothing
// was written.
void tst_CutExport::aCancelledExportWritesNothing()
{
    QStringList addresses;
    {
        auto window = openCut();
        CutView *cut = cutOf(*window);
        QVERIFY(cut);
        QVERIFY(settled(*cut));
        for (const QString &id : shotIds) {
            if (const std::optional<Take> take = cut->cutSession().displayTake(id))
                addresses.append(*take->outputCas);
        }
    }
    QCOMPARE(addresses.size(), 3);
    for (const QString &address : std::as_const(addresses))
        QVERIFY(QFile::remove(*MediaCache::filePath(address)));

    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    QVERIFY(settled(*cut));
    const QString path = m_out.filePath(u"cancelled.mlt"_qs);
    CutExportSheet *sheet = openSheet(*cut, path);
    QVERIFY(sheet);
    QSignalSpy finished(&sheet->exporter(), &CutExporter::finished);
    QTest::mouseClick(sheet->findChild<QPushButton *>(u"cut-export-confirm"_qs), Qt::LeftButton);
    QTest::mouseClick(sheet->findChild<QPushButton *>(u"cut-export-cancel"_qs), Qt::LeftButton);
    QTRY_VERIFY(!cut->findChild<CutExportSheet *>());
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(addresses.cbegin(), addresses.cend(),
                                         [](const QString &address) {
                                             return MediaCache::localURL(address).has_value();
                                         }),
                             20000);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(CutExporter::mediaFolder(path)));
    QCOMPARE(finished.size(), 0);
}

QTEST_MAIN(tst_CutExport)
#include "tst_CutExport.moc"
