// The cut's session against the reference service: takes looked up once for every view, a roll
// polled until its take is done, pins, the render gate's price, and answers that come back for
// a shot list that has changed meanwhile.
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "core/cut/TakeTexts.h"
#include "core/project/DeliverableRef.h"
#include "core/project/SidebarBuilder.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/CutSession.h"
#include "core/session/ProjectSession.h"
#include "support/SampleProject.h"
#include "support/ServerProcess.h"

namespace {

const QString token = u"alice-token-1"_qs;
const QString deliverable = u"deliverables/s1e01"_qs;
const QString shotsPath = deliverable + u"/shots.yaml"_qs;
const QString manifest = QString::fromUtf8(SampleProject::harbourManifest());
const QString shippedManifest =
    QString::fromUtf8(SampleProject::harbourManifest("    status: shipped\n"));
constexpr int RenderTimeout = 20000;

// Two shots whose texts, and so whose takes at the service, belong to `tag` alone.
QString outline(const QString &tag)
{
    return u"scenes:\n"
           "  - id: s1\n"
           "    slugline: INT. PIER - NIGHT\n"
           "    shots:\n"
           "      - id: a\n"
           "        duration: 4\n"
           "        intent: "_qs +
           tag +
           u" wide\n"
           "      - id: b\n"
           "        duration: 3\n"
           "        intent: "_qs +
           tag + u" close\n"_qs;
}

ProjectFile file(const QString &path, const QString &contents)
{
    return ProjectFile(path, std::nullopt, contents);
}

// A session without a clone on the project `slug` of alice, with one deliverable's outline.
std::unique_ptr<ProjectSession> memorySession(const QString &slug, const QString &shots)
{
    const QList<SidebarSection> sections = SidebarBuilder::sections(
        ProjectType::Series,
        {file(u"slatebox.yaml"_qs, manifest),
         file(u"slatebox.lock"_qs, u"version: 1\npins: {}\n"_qs)},
        {}, {}, {},
        {DeliverableRef{u"s1e01"_qs, u"episode"_qs, u"Pilot"_qs, 1, 1, {file(shotsPath, shots)}}},
        {}, {}, std::nullopt);
    return std::make_unique<ProjectSession>(u"Harbour Lights"_qs, slug, u"alice"_qs,
                                            ProjectType::Series, sections, QStringList());
}

} // namespace

class tst_CutSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void takesAreLookedUpOnceAndShared();
    void aRollIsPolledUntilItsTakeIsDone();
    void aRefusedRollSaysWhyOnce();
    void aFailedRenderIsToldOnce();
    void pinningChangesTheDisplayTakeUnlessShipped();
    void theLockIsReadOncePerChange();
    void theGatePricesTheCutAsItIs();
    void answersForAChangedShotListAreDropped();

private:
    ServiceClient client() const { return clientOf(m_server); }
    static ServiceClient clientOf(const ServerProcess &server);
    // A cut of `shots` on the service's project, with its first run of lookups done.
    std::unique_ptr<CutSession> openCut(ProjectSession &project);
    // Renders shot `shotId` of `shots` on the service and waits until it is done.
    bool renderShot(const QString &shots, const QString &shotId);

    ServerProcess m_server;
    const QString m_slug = u"cutroom"_qs;
};

void tst_CutSession::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("SLATEBOX_SERVER_BINARY"))
        QSKIP("needs the reference service (SLATEBOX_SERVER_BINARY)");
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token, u"--render-seconds"_qs, u"1"_qs}),
             qPrintable(m_server.errorString()));
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    const SlateboxAPI api = client().api();
    QCoro::waitFor(api.createProject(u"alice"_qs, m_slug, u"Cut Room"_qs, ProjectType::Series));
}

void tst_CutSession::cleanupTestCase()
{
    m_server.stop();
}

ServiceClient tst_CutSession::clientOf(const ServerProcess &server)
{
    return ServiceClient(SlateboxAPI(server.baseUrl(), token));
}

std::unique_ptr<CutSession> tst_CutSession::openCut(ProjectSession &project)
{
    auto cut = std::make_unique<CutSession>(project, deliverable, client());
    QSignalSpy loaded(cut.get(), &CutSession::takesLoaded);
    if (cut->isLoadingTakes())
        loaded.wait(10000);
    return cut;
}

bool tst_CutSession::renderShot(const QString &shots, const QString &shotId)
{
    const SlateboxAPI api = client().api();
    RenderBody body;
    body.org = u"alice"_qs;
    body.slug = m_slug;
    body.deliverable = u"s1e01"_qs;
    body.shots = shots;
    body.shotId = shotId;
    const Take started = QCoro::waitFor(api.createRender(body));
    return QTest::qWaitFor(
        [&] { return QCoro::waitFor(api.render(started.id)).status == u"succeeded"; },
        RenderTimeout);
}

// One run of lookups fills the one list every view reads; opening a shot looks it up again
// without doubling what it holds.
void tst_CutSession::takesAreLookedUpOnceAndShared()
{
    const QString shots = outline(u"shared"_qs);
    QVERIFY(renderShot(shots, u"a"_qs));
    const auto project = memorySession(m_slug, shots);
    auto cut = std::make_unique<CutSession>(*project, deliverable, client());
    QVERIFY(cut->isLoadingTakes());
    QSignalSpy loaded(cut.get(), &CutSession::takesLoaded);
    QSignalSpy changed(cut.get(), &CutSession::shotChanged);
    QVERIFY(loaded.wait(10000));
    QTest::qWait(200);
    QCOMPARE(loaded.count(), 1);
    // Both lookups are out at once: their answers come back in either order.
    QStringList shotsChanged;
    for (const QVariantList &arguments : changed)
        shotsChanged.append(arguments.first().toString());
    shotsChanged.sort();
    QCOMPARE(shotsChanged, (QStringList{u"a"_qs, u"b"_qs}));

    QCOMPARE(cut->takes(u"a"_qs).size(), 1);
    QCOMPARE(cut->takesByShot().value(u"a"_qs), cut->takes(u"a"_qs));
    QCOMPARE(cut->cardStatus(u"a"_qs), ShotDisplayStatus::Proxy);
    QCOMPARE(cut->displayTake(u"a"_qs)->id, cut->takes(u"a"_qs).first().id);
    QCOMPARE(cut->cardStatus(u"b"_qs), ShotDisplayStatus::Unrendered);
    QVERIFY(cut->takes(u"b"_qs).isEmpty());

    changed.clear();
    cut->refreshShot(u"a"_qs);
    QVERIFY(changed.wait(10000));
    QCOMPARE(cut->takes(u"a"_qs).size(), 1);
    QVERIFY(!cut->message(u"a"_qs));
}

void tst_CutSession::aRollIsPolledUntilItsTakeIsDone()
{
    const auto project = memorySession(m_slug, outline(u"rolled"_qs));
    const auto cut = openCut(*project);
    QVERIFY(cut->takes(u"b"_qs).isEmpty());
    QSignalSpy rolled(cut.get(), &CutSession::takeRolled);
    QSignalSpy rendered(cut.get(), &CutSession::takeRendered);
    QSignalSpy failed(cut.get(), &CutSession::renderFailed);

    cut->roll(u"b"_qs);
    QVERIFY(cut->isRolling(u"b"_qs));
    cut->roll(u"b"_qs); // one roll at a time
    QVERIFY(rolled.wait(10000));
    QCOMPARE(rolled.count(), 1);
    QVERIFY(!cut->isRolling(u"b"_qs));
    QCOMPARE(cut->takes(u"b"_qs).size(), 1);
    QCOMPARE(cut->takes(u"b"_qs).first().status, u"rendering"_qs);
    QVERIFY(cut->isPolling(u"b"_qs));
    QCOMPARE(cut->cardStatus(u"b"_qs), ShotDisplayStatus::Unrendered);

    QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, RenderTimeout);
    QCOMPARE(rendered.first().at(0).toString(), u"b"_qs);
    const Take done = rendered.first().at(1).value<Take>();
    QCOMPARE(done.status, u"succeeded"_qs);
    QVERIFY(cut->takes(u"b"_qs) == QList<Take>{done});
    QVERIFY(!cut->isPolling(u"b"_qs));
    QCOMPARE(cut->cardStatus(u"b"_qs), ShotDisplayStatus::Proxy);

    // Looked up again, the finished take is no new event.
    QSignalSpy changed(cut.get(), &CutSession::shotChanged);
    cut->refreshShot(u"b"_qs);
    QVERIFY(changed.wait(10000));
    QCOMPARE(rendered.count(), 1);
    QCOMPARE(failed.count(), 0);
}

// The service knows no such project: the roll fails, says so on the shot, and tells once.
void tst_CutSession::aRefusedRollSaysWhyOnce()
{
    const auto project = memorySession(u"no-such-project"_qs, outline(u"refused"_qs));
    const auto cut = openCut(*project);
    QSignalSpy failed(cut.get(), &CutSession::renderFailed);
    cut->roll(u"a"_qs);
    QVERIFY(failed.wait(10000));
    QTest::qWait(200);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).toString(), u"a"_qs);
    const QString message = failed.first().at(1).toString();
    QVERIFY(!message.isEmpty());
    QCOMPARE(cut->message(u"a"_qs), std::optional(message));
    QVERIFY(!cut->isRolling(u"a"_qs));
    QVERIFY(cut->takes(u"a"_qs).isEmpty());
}

// A service whose renderer drops every take: the poll finds the take failed, and says so once.
// The roll goes out while the first lookups are under way; an answer of theirs that misses the
// rolled take must not drop it from the list.
void tst_CutSession::aFailedRenderIsToldOnce()
{
    ServerProcess failing;
    QVERIFY2(failing.start({u"--user"_qs, u"alice="_qs + token, u"--render-seconds"_qs, u"1"_qs,
                            u"--render-failure-rate"_qs, u"1"_qs}),
             qPrintable(failing.errorString()));
    QCoro::waitFor(clientOf(failing).api().createProject(u"alice"_qs, m_slug, u"Cut Room"_qs,
                                                         ProjectType::Series));
    const auto project = memorySession(m_slug, outline(u"dropped"_qs));
    CutSession cut(*project, deliverable, clientOf(failing));
    QSignalSpy failed(&cut, &CutSession::renderFailed);
    QSignalSpy rendered(&cut, &CutSession::takeRendered);
    cut.roll(u"a"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, RenderTimeout);
    QCOMPARE(failed.first().at(0).toString(), u"a"_qs);
    QCOMPARE(cut.takes(u"a"_qs).size(), 1);
    QCOMPARE(failed.first().at(1).toString(), TakeTexts::failure(cut.takes(u"a"_qs).first()));
    QCOMPARE(cut.takes(u"a"_qs).first().status, u"failed"_qs);
    QVERIFY(!cut.isPolling(u"a"_qs));
    QTest::qWait(CutSession::PollSeconds * 1000 + 500);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(rendered.count(), 0);
}

void tst_CutSession::pinningChangesTheDisplayTakeUnlessShipped()
{
    const QString shots = outline(u"pinned"_qs);
    QVERIFY(renderShot(shots, u"a"_qs));
    const auto project = memorySession(m_slug, shots);
    const auto cut = openCut(*project);
    const Take take = cut->takes(u"a"_qs).value(0);
    QVERIFY(take.outputCas);
    QSignalSpy pins(cut.get(), &CutSession::pinsChanged);

    cut->pin(take);
    QVERIFY(pins.count() >= 1);
    QVERIFY(cut->isPinnedTake(take));
    QCOMPARE(cut->cardStatus(u"a"_qs), ShotDisplayStatus::Pinned);
    QVERIFY(project->files().index().value(u"slatebox.lock"_qs).contents.contains(*take.outputCas));
    cut->unpin(take);
    QCOMPARE(cut->cardStatus(u"a"_qs), ShotDisplayStatus::Proxy);

    // Shipped, the cut neither pins nor unpins nor rolls.
    QSignalSpy manifestChanged(cut.get(), &CutSession::manifestChanged);
    project->updateContents(u"slatebox.yaml"_qs, shippedManifest);
    QVERIFY(!manifestChanged.isEmpty());
    QVERIFY(cut->isShipped());
    cut->pin(take);
    QCOMPARE(cut->cardStatus(u"a"_qs), ShotDisplayStatus::Proxy);
    cut->roll(u"b"_qs);
    QVERIFY(!cut->isRolling(u"b"_qs));
}

// Every card and every tick of the playhead asks for the pins: the lock text is read again only
// after it changed, and what is read is the text as it is then.
void tst_CutSession::theLockIsReadOncePerChange()
{
    const auto project = memorySession(m_slug, outline(u"locked"_qs));
    CutSession cut(*project, deliverable,
                   ServiceClient(SlateboxAPI(QUrl(u"http://127.0.0.1:9"_qs), token)));
    Take take;
    take.id = u"t1"_qs;
    take.inputHash = u"hash-1"_qs;
    take.status = u"succeeded"_qs;
    take.outputCas = u"cas-1"_qs;
    cut.setTakes(u"a"_qs, {take});
    const auto ask = [&cut] {
        for (int tick = 0; tick < 50; ++tick) {
            cut.cardStatus(u"a"_qs);
            cut.cardStatus(u"b"_qs);
            cut.displayTake(u"a"_qs);
        }
        return cut.cardStatus(u"a"_qs);
    };
    QCOMPARE(ask(), ShotDisplayStatus::Proxy);
    const int reads = cut.lockReads();
    QCOMPARE(reads, 1);

    cut.pin(take);
    QCOMPARE(ask(), ShotDisplayStatus::Pinned);
    QCOMPARE(cut.lockReads(), reads + 1);
    project->updateContents(u"slatebox.lock"_qs, u"version: 1\npins: {}\n"_qs);
    QCOMPARE(ask(), ShotDisplayStatus::Proxy);
    QCOMPARE(cut.lockReads(), reads + 2);
    // Another file's edit leaves the pins as they were read.
    project->updateContents(u"slatebox.yaml"_qs, manifest + u"# note\n"_qs);
    QCOMPARE(ask(), ShotDisplayStatus::Proxy);
    QCOMPARE(cut.lockReads(), reads + 2);
}

void tst_CutSession::theGatePricesTheCutAsItIs()
{
    const QString shots = outline(u"priced"_qs);
    const auto project = memorySession(m_slug, shots);
    const auto cut = openCut(*project);
    const CutDryRun expected = QCoro::waitFor(client().api().cutDryRun(
        shots, project->files().index().value(u"slatebox.lock"_qs).contents));
    QSignalSpy pricing(cut.get(), &CutSession::pricingChanged);
    QSignalSpy priced(cut.get(), &CutSession::gatePriced);

    cut->priceGate();
    QVERIFY(cut->isPricing());
    cut->priceGate(); // one price at a time
    QVERIFY(priced.wait(10000));
    QVERIFY(!cut->isPricing());
    QCOMPARE(pricing.count(), 2);
    QCOMPARE(priced.count(), 1);
    const auto gate = priced.first().at(0).value<std::optional<CutDryRun>>();
    QVERIFY(gate);
    QCOMPARE(gate->dirtyCount, expected.dirtyCount);
    QCOMPARE(gate->nodeCount, expected.nodeCount);
    QCOMPARE(gate->dirtyNodeIds, expected.dirtyNodeIds);
    QVERIFY(!priced.first().at(1).value<std::optional<QString>>());
}

// Shot a has a take under the first shot list and none under the second: an answer about the
// first that arrives after the change must never reach the cut.
void tst_CutSession::answersForAChangedShotListAreDropped()
{
    const QString before = outline(u"stale"_qs);
    // One shot more, so the two lists price differently.
    const QString after = outline(u"fresh"_qs) +
                          u"      - id: c\n        duration: 2\n        intent: fresh extra\n"_qs;
    QVERIFY(renderShot(before, u"a"_qs));
    const auto project = memorySession(m_slug, before);
    auto cut = std::make_unique<CutSession>(*project, deliverable, client());
    cut->refreshShot(u"a"_qs);
    cut->priceGate();
    bool staleTakeSeen = false;
    connect(cut.get(), &CutSession::shotChanged, this, [&](const QString &shotId) {
        staleTakeSeen = staleTakeSeen || !cut->takes(shotId).isEmpty();
    });
    QSignalSpy outlineChanged(cut.get(), &CutSession::outlineChanged);
    QSignalSpy loaded(cut.get(), &CutSession::takesLoaded);
    QSignalSpy priced(cut.get(), &CutSession::gatePriced);

    project->updateContents(shotsPath, after);
    QCOMPARE(outlineChanged.count(), 1);
    QVERIFY(loaded.wait(10000));
    QTRY_VERIFY(!priced.isEmpty());
    QTest::qWait(500); // the first list's answers have all come back
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!staleTakeSeen);
    QVERIFY(cut->takes(u"a"_qs).isEmpty());
    QVERIFY(!cut->message(u"a"_qs));
    // The price is of the shot list as it is now.
    const CutDryRun expected = QCoro::waitFor(client().api().cutDryRun(
        after, project->files().index().value(u"slatebox.lock"_qs).contents));
    QCOMPARE(priced.count(), 1);
    const auto gate = priced.first().at(0).value<std::optional<CutDryRun>>();
    QVERIFY(gate);
    QCOMPARE(gate->nodeCount, expected.nodeCount);
    QCOMPARE(gate->dirtyNodeIds, expected.dirtyNodeIds);
    QVERIFY(expected.dirtyNodeIds.contains(u"c"_qs));
}

QTEST_GUILESS_MAIN(tst_CutSession)
#include "tst_CutSession.moc"
