/*
 * Exercises the cut view against a local service process. initTestCase starts the server with one
 * user and token, points the app at it and installs in-memory keychain and settings stores. It
 * then creates and clones one project that every test shares. Each test opens a fresh project
 * window on the deliverable's cut, drives it with keys, clicks and named child widgets, and checks
 * what it shows and what it writes to the session's files. The tests build on each other's
 * renders, pins and ships, so they depend on the order in which QtTest runs the slots, which is
 * declaration order.
 */
#include <ctime>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include "core/app/AppState.h"
#include "core/app/UpdaterModel.h"
#include "core/cut/CutPlayback.h"
#include "core/cut/GateTexts.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/MemorySettingsStore.h"
#include "core/platform/SettingsStore.h"
#include "core/service/AccountSession.h"
#include "core/service/MediaCache.h"
#include "core/service/RenderBody.h"
#include "core/service/SharedNetwork.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/ProjectSession.h"
#include "support/ServerProcess.h"
#include "support/ServiceRequest.h"
#include "ui/app/AppCommands.h"
#include "ui/app/AppWindows.h"
#include "ui/app/ProjectWindow.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/cut/CutSlate.h"
#include "ui/cut/CutView.h"
#include "ui/cut/MediaShotPlayer.h"
#include "ui/cut/ProxyBadge.h"
#include "ui/cut/RenderGateSheet.h"
#include "ui/cut/ShipSheet.h"
#include "ui/cut/ShippedBadge.h"
#include "ui/cut/ShotCard.h"
#include "ui/cut/ShotInspector.h"
#include "ui/cut/SlatePlayback.h"
#include "ui/cut/TakeVideoPlayer.h"
#include "ui/editor/EditorPaneView.h"
#include "ui/support/CutWindow.h"
#include "ui/support/NoWindows.h"
#include "ui/support/Screenshots.h"
#include "ui/support/ServiceProject.h"
#include "ui/widgets/ErrorLabel.h"

namespace {

// Registered for alice on the server and saved as the device token;
// aCommittedReleaseKeepsItsAirDate swaps it out for a while and puts it back.
const QString token = u"alice-token-1"_qs;
// The deliverable whose cut every test opens and whose shipped state they check.
const QString deliverable = u"deliverables/s1e01"_qs;

// The process's local time zone from now on, as the TZ variable of a user there would set it.
void useTimeZone(const QByteArray &zone)
{
    // tzset makes the C library reread TZ now rather than keep the zone it read earlier; the
    // caller checks that the new zone took effect.
    qputenv("TZ", zone);
    tzset();
}

// The releases the service recorded for the project.
int shipsRecorded(const QUrl &service, const ProjectRef &ref)
{
    // One manager per call; the parsed answer is returned to the caller.
    QNetworkAccessManager network;
    const QJsonObject answer =
        ServiceRequest::send(network, service, token, "GET",
                             u"v1/ships?org="_qs + ref.org + u"&slug="_qs + ref.slug, {});
    // -1 when the answer has no "ships" key, for instance after a failed request, so a caller can
    // tell "none" from "unknown".
    return answer.contains(u"ships"_qs) ? int(answer.value(u"ships"_qs).toArray().size()) : -1;
}

// The tags of a repository as `git tag --list` prints them, one per line, with blank lines
// dropped.
QStringList tagsOf(const QString &gitDir)
{
    QProcess git;
    git.start(u"git"_qs, {u"--git-dir"_qs, gitDir, u"tag"_qs, u"--list"_qs});
    // Waits at most 10 s; a run that fails or is cut short yields whatever output it printed so
    // far.
    git.waitForFinished(10000);
    return QString::fromUtf8(git.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Each private slot is one test; the fields hold the service and app objects that initTestCase
// builds once for all of them.
class tst_CutView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void showsEveryShotUnrenderedAndTheTextSlate();
    void aRenderedShotShowsAsProxy();
    void keysMoveThePlayheadAndPlaybackStopsAtTheEnd();
    void anOutlineWithoutShotsShowsTheEmptyState();
    void rollShowsRenderingThenTheTake();
    void anUnrenderedShotReadiesTheNextShotsVideo();
    void pinTurnsTheCardAndWritesTheLockFile();
    void aShippedDeliverableLocksRollAndPin();
    void playbackCutsToTheNextShotsVideo();
    void theVideoModelPickerRewritesTheOutline();
    void theRenderGatePricesTheCut();
    void shippingLocksTheCutAndARevisionUnlocksIt_data();
    void shippingLocksTheCutAndARevisionUnlocksIt();
    void aFailedShipIsFinishedByARetry();
    void aCommittedReleaseKeepsItsAirDate();

private:
    // A project window on `m_ref` with the deliverable's cut open.
    std::unique_ptr<ProjectWindowRoot> openCut()
    {
        return CutWindow::open(m_ref, *m_commands, deliverable);
    }
    // The CutView inside the window; tests check it for null before use.
    static CutView *cutOf(ProjectWindowRoot &window) { return CutWindow::cutOf(window); }

    // The local service every request of the app and the helpers goes to.
    ServerProcess m_server;
    // Passed to AppCommands as its window provider.
    NoWindows m_windows;
    // Parented to this object, so it is destroyed with the test object.
    AccountSession *m_account = nullptr;
    AppState *m_appState = nullptr;
    AppCommands *m_commands = nullptr;
    // The shared cloned project, set by initTestCase and checked there with isValid.
    ProjectRef m_ref;
};

void tst_CutView::initTestCase()
{
    // Registers alice with `token` and sets the server's render-seconds option to 1, keeping
    // renders within the waits of up to 15 s used below.
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token, u"--render-seconds"_qs, u"1"_qs}),
             qPrintable(m_server.errorString()));
    // Set before the app objects below are built, so the app's API calls reach this server.
    qputenv("SLATEBOX_API_BASE_URL", m_server.baseUrl().toString().toUtf8());
    // In-memory stores keep the run away from the machine's keychain and settings; the token is
    // saved for this server's URL only.
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
    SettingsStore::setCurrent(std::make_shared<MemorySettingsStore>());
    // Ensures the generic data directory exists before anything is written under it.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    // The account session gets a callback that ignores the URL it is handed.
    m_account = new AccountSession([](const QUrl &) {}, this);
    m_appState = new AppState(this);
    m_commands = new AppCommands(*m_account, *m_appState, UpdaterModel::shared(), m_windows, this);
    // Created and cloned once; every test opens its cut on this clone.
    m_ref = ServiceProject::createAndClone(u"alice"_qs, u"reel"_qs);
    QVERIFY(m_ref.isValid());
}

void tst_CutView::cleanupTestCase()
{
    // Take lookups of closed cuts may still be under way; ended, their calls finish.
    SharedNetwork::abortAll();
    // Removes the memory settings store only after the pending calls have been aborted.
    SettingsStore::setCurrent(nullptr);
    // Stopped last, so no aborted call is still waiting on it.
    m_server.stop();
}

void tst_CutView::showsEveryShotUnrenderedAndTheTextSlate()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    QTRY_VERIFY(!cut->isLoadingTakes());
    const QList<CutTimeline::Entry> &entries = cut->timeline().entries();
    // At least two shots are needed, since the tests go on to use the second entry.
    QVERIFY(entries.size() >= 2);
    for (const CutTimeline::Entry &entry : entries) {
        ShotCard *card = cut->cardFor(entry.id());
        QVERIFY2(card && card->isVisible(), qPrintable(entry.id()));
        QCOMPARE(card->status(), ShotDisplayStatus::Unrendered);
        // The playhead starts at 0, so only the first entry's card is current.
        QCOMPARE(card->isCurrent(), entry.id() == entries.first().id());
        QCOMPARE(card->accessibleName(), u"Shot "_qs + entry.id());
    }
    QVERIFY(!cut->slate()->isShowingVideo());
    auto *timecode = cut->findChild<QLabel *>(u"cut-timecode"_qs);
    // The timecode reads the playhead over the cut's total, starting at 00:00.
    QCOMPARE(timecode->text(), u"00:00 / "_qs + CutPlayback::timecode(cut->timeline().total()));
    Screenshots::save(window.get(), u"cut-view-unrendered"_qs);
}

void tst_CutView::aRenderedShotShowsAsProxy()
{
    // The window exists only inside the lambda, so it is closed before the render below.
    const QString shots = [this] {
        auto window = openCut();
        CutView *cut = cutOf(*window);
        return cut ? window->session()->files().index().value(cut->shotsPath()).contents
                   : QString();
    }();
    QVERIFY(!shots.isEmpty());
    auto probe = openCut();
    // The probe window is closed before the shot is rendered on the service.
    const QString first = cutOf(*probe)->timeline().entries().first().id();
    probe.reset();
    // Renders the first shot from the outline text on the service, so the cut reopened below finds
    // a take for it.
    QVERIFY(ServiceProject::renderShot(m_ref, shots, first));

    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    // The take lookups run against the service, hence the longer wait.
    QTRY_VERIFY_WITH_TIMEOUT(!cut->isLoadingTakes(), 10000);
    QCOMPARE(cut->cardFor(first)->status(), ShotDisplayStatus::Proxy);
    const std::optional<Take> shown = cut->displayTake(first);
    QVERIFY(shown && shown->status == u"succeeded");
    // A fresh take is not pinned, which is why the card reads Proxy rather than Pinned.
    QVERIFY(!cut->isPinnedTake(*shown));

    // The playhead is on that shot: the slate plays its take's first frame, badged as a proxy.
    QVERIFY(cut->activeTakeUrl().has_value());
    QTRY_VERIFY_WITH_TIMEOUT(cut->slate()->isShowingVideo() && !cut->slate()->frame().isNull(),
                             15000);
    QVERIFY(cut->slate()->badge()->isVisible());
    QCOMPARE(cut->slate()->badge()->text(), CutPlayback::proxyBadgeText(*shown));
    // Its card shows the take's first frame, no wider than 384 pixels.
    QTRY_VERIFY_WITH_TIMEOUT(!cut->thumbnail(first).isNull(), 15000);
    QVERIFY(cut->thumbnail(first).width() <= 384);
    QVERIFY(cut->thumbnail(cut->timeline().entries().last().id()).isNull());
    Screenshots::save(window.get(), u"cut-view-proxy"_qs);

    // The next shot has nothing to play: stepping there shows its text slate.
    cut->setFocus();
    // Moves the playhead to the second shot, which has no take at this point in the run.
    QTest::keyClick(cut, Qt::Key_Right);
    QVERIFY(!cut->slate()->isShowingVideo());
    QVERIFY(!cut->activeTakeUrl());
}

void tst_CutView::keysMoveThePlayheadAndPlaybackStopsAtTheEnd()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    const QList<CutTimeline::Entry> entries = cut->timeline().entries();
    cut->setFocus();
    QTest::keyClick(cut, Qt::Key_Right);
    // Right jumps to the start of the next entry.
    QCOMPARE(cut->clock().playhead(), entries[1].start);
    QVERIFY(cut->cardFor(entries[1].id())->isCurrent());
    QCOMPARE(cut->selectedShotId(), std::optional(entries[1].id()));
    QTest::keyClick(cut, Qt::Key_Left);
    QCOMPARE(cut->clock().playhead(), entries[0].start);
    QTest::keyClick(cut, Qt::Key_Left); // already the first
    QCOMPARE(cut->clock().playhead(), entries[0].start);

    // Played near the end, the tick stops at the total; Space there starts over.
    const double total = cut->timeline().total();
    // A quarter-second before the end, so the tick reaches the total almost at once.
    cut->clock().setPlayhead(total - 0.25);
    QTest::keyClick(cut, Qt::Key_Space);
    QVERIFY(cut->clock().isPlaying());
    // Waits for playback to stop on its own at the end.
    QTRY_VERIFY(!cut->clock().isPlaying());
    // The playhead stops exactly on the total, not past it.
    QCOMPARE(cut->clock().playhead(), total);
    QVERIFY(cut->cardFor(entries.last().id())->isCurrent());
    // Space at the end starts over from 0 and plays; the next Space pauses, and Home then stays at
    // 0.
    QTest::keyClick(cut, Qt::Key_Space);
    QCOMPARE(cut->clock().playhead(), 0.0);
    QVERIFY(cut->clock().isPlaying());
    QTest::keyClick(cut, Qt::Key_Space);
    QTest::keyClick(cut, Qt::Key_Home);
    QCOMPARE(cut->clock().playhead(), 0.0);
}

void tst_CutView::anOutlineWithoutShotsShowsTheEmptyState()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    // Kept so the outline can be restored for the later tests.
    const QString shots = window->session()->files().index().value(cut->shotsPath()).contents;
    cut->selectShot(cut->timeline().entries().first().id());
    QVERIFY(cut->inspector());
    // An empty outline leaves no shots, so the selected shot disappears with it.
    window->session()->updateContents(cut->shotsPath(), QString());
    // The selected shot is gone from the outline, and its inspector with it.
    QTRY_VERIFY(!cut->inspector());
    QVERIFY(!cut->selectedShotId());
    auto *empty = cut->findChild<QWidget *>(u"cut-empty"_qs);
    QVERIFY(empty);
    QTRY_VERIFY(empty->isVisible());
    Screenshots::save(window.get(), u"cut-view-empty"_qs);
    // Closing the window writes the edit to the clone: the other tests need the shots back.
    window->session()->updateContents(cut->shotsPath(), shots);
    QTRY_VERIFY(!empty->isVisible());
}

// The third shot has no takes in any other test.
void tst_CutView::rollShowsRenderingThenTheTake()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    QTRY_VERIFY(!cut->isLoadingTakes());
    // The third shot, which no earlier test has rendered.
    const QString shot = cut->timeline().entries().at(2).id();
    QTest::mouseClick(cut->cardFor(shot), Qt::LeftButton);
    ShotInspector *inspector = cut->inspector();
    QVERIFY(inspector);
    QTRY_VERIFY(inspector->isVisible());
    QCOMPARE(inspector->entry().id(), shot);
    auto *roll = inspector->findChild<QPushButton *>(u"cut-reroll"_qs);
    // Before any roll the inspector shows the "no takes" label.
    QTRY_VERIFY(inspector->findChild<QLabel *>(u"cut-no-takes"_qs)->isVisible());
    QCOMPARE(roll->text(), u"Roll"_qs);
    QCOMPARE(roll->toolTip(), u"Render a new proxy take of this shot"_qs);

    // The click at once changes the label to "Rolling…" and disables the button until the take
    // finishes.
    QTest::mouseClick(roll, Qt::LeftButton);
    QCOMPARE(roll->text(), u"Rolling…"_qs);
    QVERIFY(!roll->isEnabled());
    // On failure this prints the inspector's message, or else the first take's status, or "no
    // takes".
    QTRY_VERIFY2(
        inspector->findChild<QLabel *>(u"cut-rendering"_qs),
        qPrintable(inspector->message().value_or(
            inspector->takes().isEmpty() ? u"no takes"_qs : inspector->takes().first().status)));
    QVERIFY(inspector->isPolling());
    // A take still rendering does not change the card, which stays Unrendered.
    QCOMPARE(cut->cardFor(shot)->status(), ShotDisplayStatus::Unrendered);
    Screenshots::save(window.get(), u"cut-inspector-rendering"_qs);

    // The poll brings the finished take: its video, a Pin button, and a proxy card.
    QTRY_VERIFY_WITH_TIMEOUT(inspector->selectedTake()->status == u"succeeded", 15000);
    QVERIFY(!inspector->isPolling());
    QTRY_VERIFY(inspector->findChild<TakeVideoPlayer *>(u"cut-take-player"_qs));
    // With a take present, the button reads Re-roll.
    QCOMPARE(roll->text(), u"Re-roll"_qs);
    QCOMPARE(cut->cardFor(shot)->status(), ShotDisplayStatus::Proxy);
    QTRY_VERIFY_WITH_TIMEOUT(
        !inspector->findChild<TakeVideoPlayer *>()->player()->lastFrame().isNull(), 15000);
    Screenshots::save(window.get(), u"cut-inspector-take"_qs);
}

// By now the first and third shots are rendered, the second is not: with the playhead on the
// second, the slate shows its text, and the third shot's player is already being made ready.
void tst_CutView::anUnrenderedShotReadiesTheNextShotsVideo()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    QTRY_VERIFY_WITH_TIMEOUT(!cut->isLoadingTakes(), 10000);
    const QList<CutTimeline::Entry> entries = cut->timeline().entries();
    // The third shot has a take from the roll test and the second has none, which is the state
    // this test needs.
    const std::optional<Take> next = cut->displayTake(entries.at(2).id());
    QVERIFY(next);
    QVERIFY(!cut->displayTake(entries.at(1).id()));
    // The media URL as resolved through MediaCache::localURL is the key under which the cut keeps
    // its players.
    const std::optional<QUrl> url = CutPlayback::mediaURL(*next, &MediaCache::localURL);
    QVERIFY(url);

    cut->selectShot(entries.at(1).id());
    QVERIFY(!cut->slate()->isShowingVideo());
    // With the playhead on the unrendered second shot, the third shot's player already exists.
    QVERIFY(cut->players().contains(*url));
}

void tst_CutView::pinTurnsTheCardAndWritesTheLockFile()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    QTRY_VERIFY(!cut->isLoadingTakes());
    const QString shot = cut->timeline().entries().at(2).id();
    // The third shot's take from the roll test.
    QVERIFY(cut->displayTake(shot));
    cut->selectShot(shot);
    ShotInspector *inspector = cut->inspector();
    QTRY_VERIFY(inspector->selectedTake().has_value());
    auto *pin = inspector->findChild<QPushButton *>(u"cut-pin"_qs);
    QVERIFY(pin && pin->isEnabled());
    QTest::mouseClick(pin, Qt::LeftButton);

    // The take the pin click pinned.
    const Take pinned = *inspector->selectedTake();
    QVERIFY(inspector->isPinned(pinned));
    QCOMPARE(cut->cardFor(shot)->status(), ShotDisplayStatus::Pinned);
    ProjectSession *session = window->session();
    // Pinning marks slatebox.lock dirty and writes the take's output CAS into it.
    QVERIFY(session->files().dirtyPaths().contains(u"slatebox.lock"_qs));
    QVERIFY(
        session->files().index().value(u"slatebox.lock"_qs).contents.contains(*pinned.outputCas));
    // Once pinned, the inspector shows an unpin button.
    QTRY_VERIFY(inspector->findChild<QToolButton *>(u"cut-unpin"_qs));
    Screenshots::save(window.get(), u"cut-inspector-pinned"_qs);

    QTest::mouseClick(inspector->findChild<QToolButton *>(u"cut-unpin"_qs), Qt::LeftButton);
    // Unpinning turns the card back to Proxy and removes the CAS from the lock file.
    QCOMPARE(cut->cardFor(shot)->status(), ShotDisplayStatus::Proxy);
    QVERIFY(
        !session->files().index().value(u"slatebox.lock"_qs).contents.contains(*pinned.outputCas));
}

void tst_CutView::aShippedDeliverableLocksRollAndPin()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    ProjectSession *session = window->session();
    // Kept so the manifest can be restored at the end.
    const QString original = session->files().index().value(u"slatebox.yaml"_qs).contents;
    QString manifest = original;
    // Finds the deliverable's "kind:" line. Given "…\n    kind: episode\n    …", the search from
    // kind + 1 skips the match's own leading newline, finds the newline that ends the kind line,
    // and +1 inserts the status at the start of the next line.
    const qsizetype kind = manifest.indexOf(u"\n    kind: "_qs);
    QVERIFY(kind > 0);
    manifest.insert(manifest.indexOf(u'\n', kind + 1) + 1, u"    status: shipped\n"_qs);
    session->updateContents(u"slatebox.yaml"_qs, manifest);
    // The session reads the edited manifest at once.
    QVERIFY(session->isShipped(deliverable));
    QTRY_VERIFY(!cut->isLoadingTakes());

    cut->selectShot(cut->timeline().entries().at(2).id());
    ShotInspector *inspector = cut->inspector();
    QTRY_VERIFY(inspector->selectedTake().has_value());
    auto *roll = inspector->findChild<QPushButton *>(u"cut-reroll"_qs);
    QVERIFY(!roll->isEnabled());
    QCOMPARE(roll->toolTip(), u"Shipped — start a revision to render new takes"_qs);
    QTRY_VERIFY(inspector->findChild<QPushButton *>(u"cut-pin"_qs));
    auto *pin = inspector->findChild<QPushButton *>(u"cut-pin"_qs);
    QVERIFY(!pin->isEnabled());
    QCOMPARE(pin->toolTip(), u"Shipped — start a revision to change pins"_qs);
    // Restores the unshipped manifest for the later tests.
    session->updateContents(u"slatebox.yaml"_qs, original);
}

// Shots a (4 s) and b (3 s) both rendered: playing over the cut at 4 s swaps b's video in once
// it has a frame, and a's player is paused and rewound.
void tst_CutView::playbackCutsToTheNextShotsVideo()
{
    // Renders the second shot from a throwaway window and returns its id, or an empty string if
    // the render failed.
    const QString second = [this] {
        auto window = openCut();
        CutView *cut = cutOf(*window);
        const QString shots = window->session()->files().index().value(cut->shotsPath()).contents;
        const QString id = cut->timeline().entries().at(1).id();
        return ServiceProject::renderShot(m_ref, shots, id) ? id : QString();
    }();
    QVERIFY(!second.isEmpty());

    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    QTRY_VERIFY_WITH_TIMEOUT(!cut->isLoadingTakes(), 10000);
    QVERIFY(cut->displayTake(second));
    const CutTimeline::Entry first = cut->timeline().entries().first();
    // Waits until the first shot's player shows a frame on the slate.
    QTRY_VERIFY_WITH_TIMEOUT(cut->playback()->visiblePlayer() && !cut->slate()->frame().isNull(),
                             15000);
    // Held so it can be compared after the swap and when going back.
    const std::shared_ptr<MediaShotPlayer> outgoing = cut->playback()->visiblePlayer();

    // 0.6 s before the first shot ends; for a 4 s shot a, that is 3.4 s.
    cut->clock().setPlayhead(double(first.shot.duration) - 0.6);
    cut->setFocus();
    QTest::keyClick(cut, Qt::Key_Space);
    QVERIFY(cut->clock().isPlaying());
    // Passing the cut swaps the visible player to the second shot's.
    QTRY_VERIFY_WITH_TIMEOUT(cut->playback()->visiblePlayer() != outgoing, 10000);
    QVERIFY(cut->cardFor(second)->isCurrent());
    QVERIFY(cut->playback()->visiblePlayer()->isPlaying());
    QVERIFY(!outgoing->isPlaying());
    // The outgoing player is rewound to near its start.
    QTRY_VERIFY(outgoing->position() < 0.2);
    QVERIFY(!cut->slate()->frame().isNull());
    // Space pauses the clock.
    QTest::keyClick(cut, Qt::Key_Space);
    QVERIFY(!cut->clock().isPlaying());

    // Paused, back to the first shot: its player, rewound and still, sends no new frame, yet
    // the slate must show it rather than keep the second shot's picture.
    QTRY_VERIFY(!outgoing->lastFrame().isNull());
    QTest::qWait(1000); // every frame of the rewind has come and gone
    cut->selectShot(first.id());
    QTRY_VERIFY_WITH_TIMEOUT(cut->playback()->visiblePlayer() == outgoing, 10000);
    QCOMPARE(cut->slate()->frame(), outgoing->lastFrame());
}

void tst_CutView::theVideoModelPickerRewritesTheOutline()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    ProjectSession *session = window->session();
    auto *picker = cut->findChild<QComboBox *>(u"cut-video-model"_qs);
    QVERIFY(picker);
    QCOMPARE(picker->toolTip(),
             u"Video model for this deliverable — switching re-renders every shot"_qs);
    const QString before = session->files().index().value(cut->shotsPath()).contents;
    // Picks whichever of the first two items is not current, so at least two models must be
    // offered.
    const int other = picker->currentIndex() == 0 ? 1 : 0;
    const QString raw = picker->itemData(other).toString();
    picker->setCurrentIndex(other);
    // setCurrentIndex does not emit activated, which QComboBox sends only on user choice, so the
    // test emits it by hand.
    emit picker->activated(other);
    // The outline is rewritten synchronously by the activation.
    const QString after = session->files().index().value(cut->shotsPath()).contents;
    QVERIFY2(after.contains(u"video_model: "_qs + raw), qPrintable(after));
    QVERIFY(session->files().dirtyPaths().contains(cut->shotsPath()));
    QTRY_COMPARE(cut->findChild<QComboBox *>(u"cut-video-model"_qs)->currentData().toString(), raw);
    // Restores the outline for the later tests.
    session->updateContents(cut->shotsPath(), before);
}

void tst_CutView::theRenderGatePricesTheCut()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    const QString shots = window->session()->files().index().value(cut->shotsPath()).contents;
    // The price the sheet should show, asked of the service directly for the current outline.
    const CutDryRun expected =
        QCoro::waitFor(SlateboxAPI::current().cutDryRun(shots, std::nullopt));
    // Some shots are still unrendered, so the dry run has dirty shots to price.
    QVERIFY(expected.dirtyCount > 0);

    auto *render = cut->findChild<QPushButton *>(u"cut-render"_qs);
    QVERIFY(render && render->isEnabled());
    QTest::mouseClick(render, Qt::LeftButton);
    // While pricing, the Render button is disabled; it is enabled again once the sheet is shown.
    QVERIFY(cut->isPricing());
    QVERIFY(!render->isEnabled());
    QTRY_VERIFY(cut->findChild<RenderGateSheet *>());
    auto *sheet = cut->findChild<RenderGateSheet *>();
    QTRY_VERIFY(sheet->isVisible());
    QVERIFY(render->isEnabled());
    QCOMPARE(
        sheet->findChild<QLabel *>(u"cut-gate-headline"_qs)->text(),
        GateTexts::headline(expected.dirtyCount, expected.nodeCount, expected.estimatedCostUsd));
    QCOMPARE(sheet->findChild<QLabel *>(u"cut-gate-dirty"_qs)->text(),
             GateTexts::dirtyIds(expected.dirtyNodeIds));
    auto *renderAll = sheet->findChild<QPushButton *>(u"cut-gate-render"_qs);
    QCOMPARE(renderAll->text(), GateTexts::renderButton(expected.dirtyCount));
    QVERIFY(!renderAll->isEnabled());
    Screenshots::save(sheet, u"cut-render-gate"_qs);
    // Closes the sheet without rendering.
    sheet->reject();
}

void tst_CutView::shippingLocksTheCutAndARevisionUnlocksIt_data()
{
    // Each row runs the ship test in one time zone.
    QTest::addColumn<QByteArray>("zone");
    // East of UTC local midnight is the evening before in UTC, west of it the same day.
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
    QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles");
}

// The air date is the calendar day picked in the sheet, wherever the user is.
void tst_CutView::shippingLocksTheCutAndARevisionUnlocksIt()
{
    QFETCH(QByteArray, zone);
    // The TZ value before the test, restored by the guard below.
    const QByteArray zoneBefore = qgetenv("TZ");
    useTimeZone(zone);
    // The guard restores the zone even when a check fails and returns early.
    const auto restoreZone = qScopeGuard([&zoneBefore] { useTimeZone(zoneBefore); });
    // Confirms the zone took effect: local midnight on the picked day is not UTC there.
    QVERIFY2(QDateTime(QDate(2027, 3, 14), QTime(0, 0)).offsetFromUtc() != 0, zone.constData());
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    ProjectSession *session = window->session();
    // The inspector is open while the deliverable ships: it must lock as it stands.
    cut->selectShot(cut->timeline().entries().at(2).id());
    QTRY_VERIFY(cut->inspector() && cut->inspector()->selectedTake());
    QVERIFY(cut->inspector()->findChild<QPushButton *>(u"cut-reroll"_qs)->isEnabled());
    // Opens the ship sheet with the inspector still open.
    QTest::mouseClick(cut->findChild<QPushButton *>(u"cut-ship"_qs), Qt::LeftButton);
    QTRY_VERIFY(cut->findChild<ShipSheet *>());
    auto *sheet = cut->findChild<ShipSheet *>();
    QTRY_VERIFY(sheet->isVisible());
    auto *airDate = sheet->findChild<QCheckBox *>(u"cut-ship-air-date"_qs);
    auto *airs = sheet->findChild<QDateEdit *>(u"cut-ship-airs"_qs);
    // The date field stays hidden until the air-date box is checked.
    QVERIFY(!airs->isVisible());
    airDate->click();
    QVERIFY(airs->isVisible());
    airs->setDate(QDate(2027, 3, 14));
    Screenshots::save(sheet, u"cut-ship-sheet"_qs);

    auto *confirm = sheet->findChild<QPushButton *>(u"cut-ship-confirm"_qs);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // After confirm, the sheet is shipping and its button is disabled and reads "Shipping…".
    QVERIFY(sheet->isShipping());
    QCOMPARE(confirm->text(), u"Shipping…"_qs);
    QVERIFY(!confirm->isEnabled());
    // The ship commits and pushes, hence the long wait for the sheet to close.
    QTRY_VERIFY_WITH_TIMEOUT(!cut->findChild<ShipSheet *>(), 20000);
    QVERIFY(session->isShipped(deliverable));
    QTRY_VERIFY(cut->findChild<ShippedBadge *>());
    const QString badge = cut->findChild<ShippedBadge *>()->text();
    // The badge and the manifest carry the exact picked day whether the zone is east or west of
    // UTC.
    QVERIFY2(badge.startsWith(u"Shipped · airs 2027-03-14"_qs), qPrintable(badge));
    QVERIFY(session->files()
                .index()
                .value(u"slatebox.yaml"_qs)
                .contents.contains(u"air_date: 2027-03-14"_qs));
    // A shipped cut has no Ship button.
    QVERIFY(!cut->findChild<QPushButton *>(u"cut-ship"_qs));
    Screenshots::save(window.get(), u"cut-view-shipped"_qs);
    // Shipped, the inspector neither rolls nor pins.
    QTRY_VERIFY(!cut->inspector()->findChild<QPushButton *>(u"cut-reroll"_qs)->isEnabled());
    QTRY_VERIFY(cut->inspector()->findChild<QPushButton *>(u"cut-pin"_qs));
    QVERIFY(!cut->inspector()->findChild<QPushButton *>(u"cut-pin"_qs)->isEnabled());

    // Starting a revision unships the deliverable, bringing back the Ship button and an enabled
    // Roll.
    QTest::mouseClick(cut->findChild<QPushButton *>(u"cut-start-revision"_qs), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!session->isShipped(deliverable), 20000);
    QTRY_VERIFY(cut->findChild<QPushButton *>(u"cut-ship"_qs));
    // The badge is either gone or hidden.
    QVERIFY(!cut->findChild<ShippedBadge *>() || !cut->findChild<ShippedBadge *>()->isVisible());
    QTRY_VERIFY(cut->inspector()->findChild<QPushButton *>(u"cut-reroll"_qs)->isEnabled());
}

// Nothing answers at the clone's origin: the push of the ship fails, and the sheet says so.
// Pressing Ship again once the origin answers finishes that ship: one release, tagged and
// recorded once.
void tst_CutView::aFailedShipIsFinishedByARetry()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    ProjectSession *session = window->session();
    QVERIFY(!session->isShipped(deliverable));
    QProcess git;
    // The clone's origin URL, read so it can be put back.
    git.start(u"git"_qs, {u"-C"_qs, m_ref.localURL(), u"remote"_qs, u"get-url"_qs, u"origin"_qs});
    QVERIFY(git.waitForFinished(10000));
    const QString origin = QString::fromUtf8(git.readAllStandardOutput()).trimmed();
    // True when git exits with 0.
    const auto setOrigin = [this](const QString &url) {
        return QProcess::execute(u"git"_qs, {u"-C"_qs, m_ref.localURL(), u"remote"_qs,
                                             u"set-url"_qs, u"origin"_qs, url}) == 0;
    };
    // The bare repository inside the server's data directory, which receives the pushes.
    const QString bare = m_server.dataDir() + u"/git/alice/reel.git"_qs;
    const QStringList tagsBefore = tagsOf(bare);
    // Must be a real count, since the test later compares against it plus one.
    const int recordsBefore = shipsRecorded(m_server.baseUrl(), m_ref);
    QVERIFY(recordsBefore >= 0);
    // Points the clone at an origin where, as the test's comment says, nothing answers.
    QVERIFY(setOrigin(u"http://127.0.0.1:9/git/alice/reel.git"_qs));
    // Puts the origin back if a check fails before the retry.
    auto putOriginBack = qScopeGuard([&] { setOrigin(origin); });

    QTest::mouseClick(cut->findChild<QPushButton *>(u"cut-ship"_qs), Qt::LeftButton);
    QTRY_VERIFY(cut->findChild<ShipSheet *>());
    auto *sheet = cut->findChild<ShipSheet *>();
    QTRY_VERIFY(sheet->isVisible());
    auto *confirm = sheet->findChild<QPushButton *>(u"cut-ship-confirm"_qs);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Waits for the failed ship to end.
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->isShipping(), 20000);
    QVERIFY(sheet->isVisible());
    auto *error = sheet->findChild<ErrorLabel *>(u"cut-ship-error"_qs);
    QVERIFY(error->isVisible() && !error->text().isEmpty());
    QVERIFY(confirm->isEnabled());
    QCOMPARE(confirm->text(), u"Ship"_qs);
    // Although the push failed, the session already counts the deliverable as shipped.
    QVERIFY(session->isShipped(deliverable));
    Screenshots::save(sheet, u"cut-ship-sheet-error"_qs);
    Screenshots::save(window.get(), u"cut-view-ship-failed"_qs);

    QVERIFY(setOrigin(origin));
    // The origin is back, so the guard is no longer needed.
    putOriginBack.dismiss();
    // The retry finishes the same release.
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!cut->findChild<ShipSheet *>(), 20000);
    QTRY_VERIFY(cut->findChild<ShippedBadge *>());
    Screenshots::save(window.get(), u"cut-view-ship-retried"_qs);
    const QStringList tags = tagsOf(bare);
    // The retry left exactly one new tag and one new service record.
    QCOMPARE(tags.size(), tagsBefore.size() + 1);
    QCOMPARE(shipsRecorded(m_server.baseUrl(), m_ref), recordsBefore + 1);
}

// The release commit is pushed, then the tag's push is refused. The sheet stays with the
// error, its air date now fixed to the committed one; the retry ships that day.
void tst_CutView::aCommittedReleaseKeepsItsAirDate()
{
    auto window = openCut();
    CutView *cut = cutOf(*window);
    QVERIFY(cut);
    ProjectSession *session = window->session();
    // The previous test leaves the deliverable shipped, so a revision is started first.
    if (session->isShipped(deliverable)) {
        QTest::mouseClick(cut->findChild<QPushButton *>(u"cut-start-revision"_qs), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!session->isShipped(deliverable), 20000);
    }
    // The revision's own save comes after the manifest says so.
    QTRY_VERIFY_WITH_TIMEOUT(!session->saver().isSaving(), 20000);
    QTRY_VERIFY(cut->findChild<QPushButton *>(u"cut-ship"_qs));
    // Saves a device token for the server's URL.
    const auto useToken = [this](const QString &value) {
        KeychainStore::saveDeviceToken(value, m_server.baseUrl());
    };
    // Puts the real token back however the test ends.
    auto putTokenBack = qScopeGuard([&] { useToken(token); });
    // When the saver stops saving after the release commit's push, the token is swapped for a
    // wrong one, so the following tag push is refused.
    const auto refuseTag = connect(&session->saver(), &SessionSaver::isSavingChanged, this, [&] {
        if (!session->saver().isSaving())
            useToken(u"not-the-token"_qs);
    });

    QTest::mouseClick(cut->findChild<QPushButton *>(u"cut-ship"_qs), Qt::LeftButton);
    QTRY_VERIFY(cut->findChild<ShipSheet *>());
    auto *sheet = cut->findChild<ShipSheet *>();
    QTRY_VERIFY(sheet->isVisible());
    auto *airDate = sheet->findChild<QCheckBox *>(u"cut-ship-air-date"_qs);
    auto *airs = sheet->findChild<QDateEdit *>(u"cut-ship-airs"_qs);
    auto *committed = sheet->findChild<QWidget *>(u"cut-ship-committed"_qs);
    QVERIFY(!committed->isVisible());
    airDate->click();
    airs->setDate(QDate(2027, 5, 2));
    auto *confirm = sheet->findChild<QPushButton *>(u"cut-ship-confirm"_qs);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->isShipping(), 20000);
    // Disconnected so later saves no longer swap the token.
    disconnect(refuseTag);
    QVERIFY(sheet->isVisible());
    auto *error = sheet->findChild<ErrorLabel *>(u"cut-ship-error"_qs);
    QVERIFY(error->isVisible());
    // The committed note shows; on failure, the error text is printed.
    QVERIFY2(committed->isVisible(), qPrintable(error->text()));
    // The air date is fixed: box checked and disabled, date disabled on the day picked.
    QVERIFY(!airDate->isEnabled() && airDate->isChecked());
    QVERIFY(!airs->isEnabled());
    QCOMPARE(airs->date(), QDate(2027, 5, 2));
    Screenshots::save(sheet, u"cut-ship-sheet-committed"_qs);

    // Closed, the sheet is opened again from the cut's controls, and shows the same.
    sheet->reject();
    QTRY_VERIFY(!cut->findChild<ShipSheet *>());
    // With the ship unfinished, the cut offers a Finish Ship button.
    QTRY_VERIFY(cut->findChild<QPushButton *>(u"cut-finish-ship"_qs));
    Screenshots::save(window.get(), u"cut-view-ship-unfinished"_qs);
    QTest::mouseClick(cut->findChild<QPushButton *>(u"cut-finish-ship"_qs), Qt::LeftButton);
    QTRY_VERIFY(cut->findChild<ShipSheet *>());
    sheet = cut->findChild<ShipSheet *>();
    QVERIFY(!sheet->findChild<QDateEdit *>(u"cut-ship-airs"_qs)->isEnabled());
    QCOMPARE(sheet->findChild<QDateEdit *>(u"cut-ship-airs"_qs)->date(), QDate(2027, 5, 2));

    // With the real token back, the tag push can succeed.
    useToken(token);
    QTest::mouseClick(sheet->findChild<QPushButton *>(u"cut-ship-confirm"_qs), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!cut->findChild<ShipSheet *>(), 20000);
    QTRY_VERIFY(cut->findChild<ShippedBadge *>());
    const QString badge = cut->findChild<ShippedBadge *>()->text();
    QVERIFY2(badge.startsWith(u"Shipped · airs 2027-05-02"_qs), qPrintable(badge));
    // Once shipped, the Finish Ship button is gone.
    QTRY_VERIFY(!cut->findChild<QPushButton *>(u"cut-finish-ship"_qs));
}

// QtTest runs the slots in declaration order, which the shared project state depends on.
QTEST_MAIN(tst_CutView)
#include "tst_CutView.moc"
