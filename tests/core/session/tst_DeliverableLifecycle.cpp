// Shipping, revising and pinning on real clones of bare repositories, with the ship record
// answered by an in-test responder on loopback.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include "SessionRepo.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/project/ShowYaml.h"
#include "core/session/DeliverableLifecycle.h"
#include "core/session/SessionSaver.h"
#include "support/TestResponder.h"

namespace {

// A deliverable's folder. `ship` also takes a path inside it, as with `pilot +
// "/script.fountain"`, and the commit message and tag still name the slug s1e01.
const QString pilot = u"deliverables/s1e01"_qs;
const QString lockPath = u"slatebox.lock"_qs;

// A body that is not a JSON object parses to an empty object, so a lookup of any key in it gives
// an undefined value and no crash.
QJsonObject bodyOf(const TestResponder::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// The service's answer to a ship record: the release as sent, with an id and a time.
TestResponder::Response recorded(const TestResponder::Request &request)
{
    // Starts from the request as sent, so the answer echoes the deliverable, tag, commit and, when
    // one was given, the air day.
    QJsonObject ship = bodyOf(request);
    // The id and time are fixed, so every recorded ship gets the same answer.
    ship.insert(u"id"_qs, u"ship_1"_qs);
    ship.insert(u"createdAt"_qs, u"2026-03-02T10:00:00Z"_qs);
    // Drops the project's coordinates and the shot list and lock texts. The returned ship object
    // then holds only what describes the release itself.
    for (const QString &key : {u"org"_qs, u"slug"_qs, u"shots"_qs, u"lock"_qs})
        ship.remove(key);
    // The record is answered with 201 and the ship wrapped under a "ship" key.
    return TestResponder::Response::json(
        201, QJsonDocument(QJsonObject{{u"ship"_qs, ship}}).toJson(QJsonDocument::Compact));
}

// Gives nullopt when the manifest lists no such slug; otherwise it gives the entry's status, which
// may itself be absent.
std::optional<QString> statusOf(const ProjectSession &session, const QString &slug)
{
    const auto entry = session.manifestEntry(slug);
    return entry ? entry->status : std::nullopt;
}

// A session without a clone whose sections hold `files` as plain nodes of the Project section
// (characters and locations in groups of their own).
std::unique_ptr<ProjectSession> memorySession(const QList<ProjectFile> &files)
{
    // Sorts the files by their path prefix. Within each group they keep the order they were given
    // in.
    QList<ProjectFile> sources;
    QList<ProjectFile> characters;
    QList<ProjectFile> locations;
    for (const ProjectFile &file : files) {
        // The prefixes include the slash, so a top-level "characters.md" stays a plain source file
        // and is not taken for a character.
        if (file.path.startsWith(u"characters/"_qs))
            characters.append(file);
        else if (file.path.startsWith(u"locations/"_qs))
            locations.append(file);
        else
            sources.append(file);
    }
    // All three sections are added even when empty, and always in this order. `sections().first()`
    // is therefore the Project section in the pin test.
    QList<SidebarSection> sections;
    sections.append(SidebarSection{u"sources"_qs, u"Project"_qs, sources});
    sections.append(SidebarSection{u"characters"_qs, u"Characters"_qs, characters});
    sections.append(SidebarSection{u"locations"_qs, u"Locations"_qs, locations});
    // No clone is given, so `ship` on such a session refuses with "Shipping needs a local clone.",
    // while a revision saves in memory.
    return std::make_unique<ProjectSession>(u"T"_qs, u"harbour"_qs, u"acme"_qs, ProjectType::Series,
                                            sections, QStringList());
}

} // namespace

// Each test builds its own SessionRepo, but the responder lives for the whole run. Request counts
// are therefore compared against a baseline taken inside each test.
class tst_DeliverableLifecycle : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the whole run and wires the ship record to the loopback responder with a
    // device token.
    void initTestCase();
    void init();

    void isoDay_data();
    void isoDay();
    void refusals_data();
    void refusals();
    void refusalsWithoutManifestOrClone();

    void shipTagsAcrossRevisions();
    void shipWithAirDateAndPins();
    void shipWithoutAirDateKeepsTheAirDate();
    void shippingAgainChangesNothing();
    void shipWhenTheSaveFails();
    void shipDuringARunningSaveChangesNothing();
    void shipTagsTheCommitOfItsOwnSave();
    void revisionOfARevisionFails();
    void serviceRefusesTheRecord();
    void aRetryBeforeTheSaveTakesTheNewAirDay();
    void aRevisionDropsTheUnfinishedShip();
    void aShipUnderWayIsNotRepeated();

    void firstPinCreatesTheLockFile();
    void unpinWithoutLockFile();
    void referenceMaps();

private:
    TestResponder m_service;
};

void tst_DeliverableLifecycle::initTestCase()
{
    // Must listen first: `url()` below is only meaningful once a port is bound.
    QVERIFY(m_service.listen());
    // Ship records go to this base URL. The header check expects "Bearer device-token" from the
    // token saved below.
    QSettings().setValue(u"apiBaseURL"_qs, m_service.url().toString());
    // The memory store is installed before the token is saved, so the token lands in it.
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    KeychainStore::saveDeviceToken(u"device-token"_qs, m_service.url());
}

// Runs before every test. It restores the recording handler, because two tests replace it with
// refusing ones.
void tst_DeliverableLifecycle::init()
{
    m_service.setHandler(recorded);
}

// The rows cover a leap day, a year's last day, and a month and day that need zero padding.
void tst_DeliverableLifecycle::isoDay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("day");
    QTest::newRow("leap day") << QDate(2024, 2, 29) << u"2024-02-29"_qs;
    QTest::newRow("new year's eve") << QDate(2025, 12, 31) << u"2025-12-31"_qs;
    QTest::newRow("padded month and day") << QDate(2026, 3, 2) << u"2026-03-02"_qs;
}

// A day has no time zone: the one the user picked is the one written, wherever they are.
void tst_DeliverableLifecycle::isoDay()
{
    QFETCH(QDate, date);
    QFETCH(QString, day);
    QCOMPARE(DeliverableLifecycle::isoDay(date), day);
}

// `shipping` picks `ship` or `startRevision`. `error` is the exact outcome text. Non-deliverable
// paths echo the path as given. Paths under deliverables/ name the slug taken from the first
// segment after the folder, e.g. s9e99 from "deliverables/s9e99/script.fountain".
void tst_DeliverableLifecycle::refusals_data()
{
    QTest::addColumn<bool>("shipping");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::newRow("ship a character")
        << true << u"characters/mara-quinn"_qs << u"characters/mara-quinn is not a deliverable"_qs;
    QTest::newRow("ship the deliverables folder")
        << true << u"deliverables"_qs << u"deliverables is not a deliverable"_qs;
    QTest::newRow("revise a bible file")
        << false << u"bible/world.md"_qs << u"bible/world.md is not a deliverable"_qs;
    QTest::newRow("ship an unknown slug") << true << u"deliverables/s9e99/script.fountain"_qs
                                          << u"slatebox.yaml has no deliverable \"s9e99\""_qs;
    QTest::newRow("revise an unknown slug")
        << false << u"deliverables/s9e99"_qs << u"slatebox.yaml has no deliverable \"s9e99\""_qs;
}

// A refusal must leave everything as it was: the manifest text, no dirty files, the clone's single
// commit, and no request to the service.
void tst_DeliverableLifecycle::refusals()
{
    QFETCH(bool, shipping);
    QFETCH(QString, path);
    QFETCH(QString, error);
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    const QString manifest = session->files().index().value(u"slatebox.yaml"_qs).contents;
    const int requests = m_service.requestCount();

    // Both calls return a `QCoro::Task<void>`. `SessionOutcome::wait` turns it into "ok" or the
    // refusal text.
    QCoro::Task<void> task = shipping ? session->ship(path) : session->startRevision(path);
    QCOMPARE(SessionOutcome::wait(std::move(task)), error);
    QCOMPARE(session->files().index().value(u"slatebox.yaml"_qs).contents, manifest);
    QVERIFY(session->files().dirtyPaths().isEmpty());
    // The fresh clone holds one commit, so a size of 1 shows the refusal committed nothing.
    QCOMPARE(repo.localLog().size(), 1);
    QCOMPARE(m_service.requestCount(), requests);
}

void tst_DeliverableLifecycle::refusalsWithoutManifestOrClone()
{
    // Without a manifest, a revision names the missing file. A ship refuses for the missing clone
    // before it looks at the manifest.
    auto noManifest = memorySession({ProjectFile(u"notes.md"_qs)});
    QCOMPARE(SessionOutcome::wait(noManifest->startRevision(pilot)),
             u"slatebox.yaml is missing"_qs);
    QCOMPARE(SessionOutcome::wait(noManifest->ship(pilot)), u"Shipping needs a local clone."_qs);

    // Uses the default project's manifest, so the pilot deliverable exists and only the clone is
    // missing.
    const QString text =
        QString::fromUtf8(SessionRepo::defaultProject().value(u"slatebox.yaml"_qs));
    auto noClone = memorySession({ProjectFile(u"slatebox.yaml"_qs, {}, text)});
    QCOMPARE(SessionOutcome::wait(noClone->ship(pilot)), u"Shipping needs a local clone."_qs);
    // The refused ship leaves the deliverable unshipped in memory too.
    QVERIFY(!noClone->isShipped(pilot));
    // A revision needs no clone: it saves in memory.
    QCOMPARE(SessionOutcome::wait(noClone->startRevision(pilot)), u"ok"_qs);
    // The in-memory revision still flips the status to wip and leaves nothing dirty, since a
    // memory session saves at once.
    QCOMPARE(statusOf(*noClone, u"s1e01"_qs), u"wip"_qs);
    QVERIFY(noClone->files().dirtyPaths().isEmpty());
}

// Ships, then revises and ships twice more. Each release gets the next numbered tag and the
// earlier tags keep their contents.
void tst_DeliverableLifecycle::shipTagsAcrossRevisions()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    // A tag of another deliverable whose slug merely starts the same way.
    QVERIFY(SessionRepo::git({u"tag"_qs, u"ship/s1e010"_qs}, repo.clone()).first);
    auto session = repo.open();
    // Baseline for the one record request this ship must make.
    const int requests = m_service.requestCount();

    QCOMPARE(SessionOutcome::wait(session->ship(pilot + u"/script.fountain"_qs)), u"ok"_qs);
    QVERIFY(session->isShipped(pilot));
    QVERIFY(session->files().dirtyPaths().isEmpty());
    QCOMPARE(repo.remoteLog().value(0), u"ship: s1e01"_qs);
    QVERIFY(repo.remoteText(u"slatebox.yaml"_qs).contains(u"status: shipped"_qs));
    QVERIFY(SessionRepo::tags(repo.remote()).contains(u"ship/s1e01"_qs));
    // The tag points at the commit pushed to main, i.e. the ship's own commit.
    QCOMPARE(SessionRepo::commitOf(repo.remote(), u"ship/s1e01"_qs),
             SessionRepo::commitOf(repo.remote(), u"main"_qs));

    QCOMPARE(m_service.requestCount(), requests + 1);
    const TestResponder::Request &request = m_service.requests().last();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path(), QByteArray("/v1/ships"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer device-token"));
    const QJsonObject body = bodyOf(request);
    // `QJsonObject::keys` is sorted. The list shows that no airDate is sent without a day, and no
    // lock is sent when the project has no lock file.
    QCOMPARE(body.keys(), (QStringList{u"commit"_qs, u"deliverable"_qs, u"org"_qs, u"shots"_qs,
                                       u"slug"_qs, u"tag"_qs}));
    QCOMPARE(body.value(u"org"_qs).toString(), u"acme"_qs);
    QCOMPARE(body.value(u"slug"_qs).toString(), u"harbour"_qs);
    QCOMPARE(body.value(u"deliverable"_qs).toString(), u"s1e01"_qs);
    QCOMPARE(body.value(u"tag"_qs).toString(), u"ship/s1e01"_qs);
    QCOMPARE(body.value(u"commit"_qs).toString(), SessionRepo::commitOf(repo.remote(), u"main"_qs));
    // `shots` carries the deliverable's shot list text verbatim.
    QCOMPARE(body.value(u"shots"_qs).toString(), u"scenes: []\n"_qs);

    // Edits of a shipped deliverable are ignored until a revision starts.
    session->updateContents(pilot + u"/script.fountain"_qs, u"ignored\n"_qs);
    // The edit of a shipped deliverable's file is dropped, so nothing becomes dirty.
    QVERIFY(session->files().dirtyPaths().isEmpty());

    // After the first ship, each revision-and-ship round adds ".2", ".3", and so on to the tag.
    const QStringList expected = {u"ship/s1e01.2"_qs, u"ship/s1e01.3"_qs};
    for (const QString &tag : expected) {
        // A revision is itself pushed as "revise: s1e01" and sets the status back to wip before
        // the edit is allowed.
        QCOMPARE(SessionOutcome::wait(session->startRevision(pilot)), u"ok"_qs);
        QCOMPARE(repo.remoteLog().value(0), u"revise: s1e01"_qs);
        QCOMPARE(statusOf(*session, u"s1e01"_qs), u"wip"_qs);
        QVERIFY(!session->isShipped(pilot));
        session->updateContents(pilot + u"/script.fountain"_qs, tag + u"\n"_qs);

        QCOMPARE(SessionOutcome::wait(session->ship(pilot)), u"ok"_qs);
        QCOMPARE(bodyOf(m_service.requests().last()).value(u"tag"_qs).toString(), tag);
        QCOMPARE(SessionRepo::commitOf(repo.remote(), tag),
                 SessionRepo::commitOf(repo.remote(), u"main"_qs));
        // Each tag holds that round's edit, which is the tag name itself, so releases are told
        // apart by content.
        QCOMPARE(SessionRepo::show(repo.remote(), tag + u":"_qs + pilot + u"/script.fountain"_qs),
                 tag);
    }
    // Earlier releases stay where they were.
    QCOMPARE(SessionRepo::show(repo.remote(), u"ship/s1e01:"_qs + pilot + u"/script.fountain"_qs),
             u"INT. HARBOUR OFFICE - NIGHT"_qs);
    // Counts remote tags only: three ships, and not the clone-only tag.
    QCOMPARE(SessionRepo::tags(repo.remote()).size(), 3);
}

// Pins are set before shipping. The lock text taken here is what the record must send and what
// must be pushed.
void tst_DeliverableLifecycle::shipWithAirDateAndPins()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    session->pin(u"hash-b"_qs, u"cas-b"_qs);
    session->pin(u"hash-a"_qs, u"cas-a"_qs);
    // Captured after both pins, so it holds the lock as the session wrote it with two entries.
    const QString lock = session->files().index().value(lockPath).contents;

    // The QDate is sent as the ISO day that `isoDay` produces.
    QCOMPARE(SessionOutcome::wait(session->ship(pilot, QDate(2026, 3, 2))), u"ok"_qs);

    const QJsonObject body = bodyOf(m_service.requests().last());
    QCOMPARE(body.value(u"airDate"_qs).toString(), u"2026-03-02"_qs);
    QCOMPARE(body.value(u"lock"_qs).toString(), lock);
    // The pushed lock matches the sent text up to its final newline, which the remote read leaves
    // off.
    QCOMPARE(repo.remoteText(lockPath) + u'\n', lock);
    const ShowManifest manifest = ShowYaml::parse(repo.remoteText(u"slatebox.yaml"_qs));
    QCOMPARE(manifest.deliverables.value(0).status, u"shipped"_qs);
    QCOMPARE(manifest.deliverables.value(0).airDate, u"2026-03-02"_qs);
}

// The second deliverable is shipped without a day. It keeps the air day its manifest entry already
// had, and the record carries no airDate.
void tst_DeliverableLifecycle::shipWithoutAirDateKeepsTheAirDate()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();

    QCOMPARE(SessionOutcome::wait(session->ship(u"deliverables/s1e02"_qs)), u"ok"_qs);
    QVERIFY(!bodyOf(m_service.requests().last()).contains(u"airDate"_qs));
    const ShowManifest manifest = ShowYaml::parse(repo.remoteText(u"slatebox.yaml"_qs));
    QCOMPARE(manifest.deliverables.value(1).status, u"shipped"_qs);
    QCOMPARE(manifest.deliverables.value(1).airDate, u"2025-11-02"_qs);
    // No shot list in that deliverable, no lock file in the project: neither is sent.
    QVERIFY(!bodyOf(m_service.requests().last()).contains(u"shots"_qs));
    QVERIFY(!bodyOf(m_service.requests().last()).contains(u"lock"_qs));
}

// Once shipped, a deliverable no longer counts for `ship`. A second ship, with or without a day,
// gets the same refusal as an unknown slug and touches nothing.
void tst_DeliverableLifecycle::shippingAgainChangesNothing()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    const QDate air(2026, 5, 4);
    QCOMPARE(SessionOutcome::wait(session->ship(pilot, air)), u"ok"_qs);
    const QString manifest = session->files().index().value(u"slatebox.yaml"_qs).contents;
    const int requests = m_service.requestCount();
    const QStringList log = repo.remoteLog();

    const QString refusal = u"slatebox.yaml has no deliverable \"s1e01\""_qs;
    QCOMPARE(SessionOutcome::wait(session->ship(pilot, air)), refusal);
    QCOMPARE(SessionOutcome::wait(session->ship(pilot)), refusal);
    QCOMPARE(session->files().index().value(u"slatebox.yaml"_qs).contents, manifest);
    QVERIFY(session->files().dirtyPaths().isEmpty());
    QCOMPARE(m_service.requestCount(), requests);
    QCOMPARE(repo.remoteLog(), log);
    QCOMPARE(SessionRepo::tags(repo.remote()), QStringList{u"ship/s1e01"_qs});
}

// With the remote gone, the push fails after the manifest is already changed in memory. The
// deliverable reads as shipped, the manifest stays dirty, the saver is idle again, and no record
// is sent.
void tst_DeliverableLifecycle::shipWhenTheSaveFails()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    // Makes the push fail; the failure text begins with the git command that failed.
    QVERIFY(repo.takeRemoteAway());
    const int requests = m_service.requestCount();

    const QString failure = SessionOutcome::wait(session->ship(pilot));
    QVERIFY2(failure.startsWith(u"git push HEAD:refs/heads/main: "_qs), qPrintable(failure));
    // `isShipped` also accepts a path inside the deliverable, here its shot list.
    QVERIFY(session->isShipped(pilot + u"/shots.yaml"_qs));
    QVERIFY(session->files().dirtyPaths().contains(u"slatebox.yaml"_qs));
    QVERIFY(!session->saver().isSaving());
    QCOMPARE(m_service.requestCount(), requests);

    // Its own save fails as well, but the revision unlocks the deliverable in memory.
    QVERIFY(SessionOutcome::wait(session->startRevision(pilot)).startsWith(u"git push "_qs));
    // The revision's push fails too, yet the deliverable is unlocked in memory and back to wip.
    QVERIFY(!session->isShipped(pilot));
    QCOMPARE(statusOf(*session, u"s1e01"_qs), u"wip"_qs);
}

// A ship asked for while a save runs is refused before it changes the manifest, memory or disk.
// The running save then completes on its own.
void tst_DeliverableLifecycle::shipDuringARunningSaveChangesNothing()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    // Dirties a file so `saveNow` has something to commit and push.
    session->updateContents(u"bible/world.md"_qs, u"saving\n"_qs);
    const QString manifest = session->files().index().value(u"slatebox.yaml"_qs).contents;
    const QByteArray manifestOnDisk = repo.cloneBytes(u"slatebox.yaml"_qs);
    const int requests = m_service.requestCount();

    // The task starts on creation and is not awaited here, so the save is still running when
    // `ship` is called.
    QCoro::Task<void> running = session->saveNow();
    QCOMPARE(SessionOutcome::wait(session->ship(pilot)), u"A save is already in progress."_qs);
    QCOMPARE(session->files().index().value(u"slatebox.yaml"_qs).contents, manifest);
    QVERIFY(!session->isShipped(pilot));
    QCOMPARE(session->files().dirtyPaths(), QSet<QString>{u"bible/world.md"_qs});
    QCOMPARE(repo.cloneBytes(u"slatebox.yaml"_qs), manifestOnDisk);

    QCOMPARE(SessionOutcome::wait(std::move(running)), u"ok"_qs);
    QVERIFY(session->files().dirtyPaths().isEmpty());
    // The save that ran pushed only the bible edit: no shipped status and no tag reached the
    // remote.
    QVERIFY(!repo.remoteText(u"slatebox.yaml"_qs).contains(u"shipped"_qs));
    QVERIFY(SessionRepo::tags(repo.remote()).isEmpty());
    QCOMPARE(m_service.requestCount(), requests);
}

// HEAD moves between the ship's save and its tagging (a commit made by whoever reacts to the
// save ending): the tag and the record still name the commit the ship saved.
void tst_DeliverableLifecycle::shipTagsTheCommitOfItsOwnSave()
{
    // Commits between the ship's save and its tagging, then checks that the tag and record follow
    // the saved commit and not the new HEAD.
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    bool committed = false;
    // Fires on each change of the saving flag. The first time saving has just ended, an empty
    // commit is made in the clone. `committed` keeps it to one.
    connect(&session->saver(), &SessionSaver::isSavingChanged, session.get(), [&] {
        if (session->saver().isSaving() || committed)
            return;
        committed = SessionRepo::git(
                        {u"commit"_qs, u"-q"_qs, u"--allow-empty"_qs, u"-m"_qs, u"in between"_qs},
                        repo.clone())
                        .first;
    });

    QCOMPARE(SessionOutcome::wait(session->ship(pilot)), u"ok"_qs);
    QVERIFY(committed);
    // The extra commit is HEAD in the clone, but it was never pushed: the remote's newest commit
    // is still the ship.
    QCOMPARE(repo.localLog().value(0), u"in between"_qs);
    const QString release = SessionRepo::commitOf(repo.remote(), u"main"_qs);
    QCOMPARE(repo.remoteLog().value(0), u"ship: s1e01"_qs);
    QCOMPARE(SessionRepo::commitOf(repo.remote(), u"ship/s1e01"_qs), release);
    QCOMPARE(bodyOf(m_service.requests().last()).value(u"commit"_qs).toString(), release);
}

// A second revision finds no shipped deliverable and is refused with the no-deliverable text. The
// remote gains only the first revision's commit, giving two in all.
void tst_DeliverableLifecycle::revisionOfARevisionFails()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    QCOMPARE(SessionOutcome::wait(session->startRevision(pilot)), u"ok"_qs);
    QCOMPARE(repo.remoteLog().value(0), u"revise: s1e01"_qs);
    QCOMPARE(SessionOutcome::wait(session->startRevision(pilot)),
             u"slatebox.yaml has no deliverable \"s1e01\""_qs);
    QCOMPARE(repo.remoteLog().size(), 2);
}

void tst_DeliverableLifecycle::serviceRefusesTheRecord()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    // The service answers 409. The outcome text is the body's "error" field.
    m_service.setHandler([](const TestResponder::Request &) {
        return TestResponder::Response::json(409, R"({"error":"already recorded"})");
    });

    QCOMPARE(SessionOutcome::wait(session->ship(pilot)), u"already recorded"_qs);
    // Nothing is undone: the release is committed, tagged and pushed, and stays read-only.
    QCOMPARE(SessionRepo::tags(repo.remote()), QStringList{u"ship/s1e01"_qs});
    // The refusal comes after the commit, tag and push, so the deliverable stays shipped and
    // read-only.
    QVERIFY(session->isShipped(pilot));
}

// The release is not committed yet: the day picked for the retry is the day it airs.
void tst_DeliverableLifecycle::aRetryBeforeTheSaveTakesTheNewAirDay()
{
    // The push fails, so the ship is left unfinished. A retry after the remote returns uses its
    // own air day.
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    QVERIFY(repo.takeRemoteAway());
    // The failed push marks the ship as unfinished for s1e01, and the retry checks this mark.
    QVERIFY(SessionOutcome::wait(session->ship(pilot, QDate(2026, 3, 2))).startsWith(u"git "_qs));
    QVERIFY(session->deliverables().hasUnfinishedShip(u"s1e01"_qs));
    QVERIFY(repo.bringRemoteBack());

    // The retry passes a different day. The record and the pushed manifest carry the new day, not
    // the first one.
    QCOMPARE(SessionOutcome::wait(session->ship(pilot, QDate(2026, 4, 5))), u"ok"_qs);
    QVERIFY(!session->deliverables().hasUnfinishedShip(u"s1e01"_qs));
    QCOMPARE(bodyOf(m_service.requests().last()).value(u"airDate"_qs).toString(), u"2026-04-05"_qs);
    const ShowManifest manifest = ShowYaml::parse(repo.remoteText(u"slatebox.yaml"_qs));
    QCOMPARE(manifest.deliverables.value(0).airDate, u"2026-04-05"_qs);
    // The new day is a change of its own on top of the commit that never got out.
    QCOMPARE(repo.remoteLog().value(0), u"ship: s1e01"_qs);
    // The retry reuses the plain tag rather than numbering a new one, and puts it on main's
    // commit.
    QCOMPARE(SessionRepo::tags(repo.remote()), QStringList{u"ship/s1e01"_qs});
    QCOMPARE(SessionRepo::commitOf(repo.remote(), u"ship/s1e01"_qs),
             SessionRepo::commitOf(repo.remote(), u"main"_qs));
}

// After a failed record the revision starts anew: its ship is a release of its own, with the
// next tag, and the tag of the unfinished one stays where it was.
void tst_DeliverableLifecycle::aRevisionDropsTheUnfinishedShip()
{
    // The record fails with 503 after the tag is already pushed. The test then shows that a
    // revision discards that unfinished ship.
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    m_service.setHandler([](const TestResponder::Request &) {
        return TestResponder::Response::json(503, R"({"error":"try later"})");
    });
    QCOMPARE(SessionOutcome::wait(session->ship(pilot)), u"try later"_qs);
    // Only the record failed; the plain tag exists on the remote.
    const QString first = SessionRepo::commitOf(repo.remote(), u"ship/s1e01"_qs);
    QVERIFY(!first.isEmpty());

    m_service.setHandler(recorded);
    // The revision clears the unfinished mark, so the next ship is a new release.
    QCOMPARE(SessionOutcome::wait(session->startRevision(pilot)), u"ok"_qs);
    QVERIFY(!session->deliverables().hasUnfinishedShip(u"s1e01"_qs));
    QCOMPARE(SessionOutcome::wait(session->ship(pilot)), u"ok"_qs);
    // That release takes ".2", while the plain tag stays on the first commit.
    QCOMPARE(bodyOf(m_service.requests().last()).value(u"tag"_qs).toString(), u"ship/s1e01.2"_qs);
    QCOMPARE(SessionRepo::commitOf(repo.remote(), u"ship/s1e01"_qs), first);
    QCOMPARE(SessionRepo::commitOf(repo.remote(), u"ship/s1e01.2"_qs),
             SessionRepo::commitOf(repo.remote(), u"main"_qs));
}

// A second ship while the first tags and records would do those steps twice: it is refused.
void tst_DeliverableLifecycle::aShipUnderWayIsNotRepeated()
{
    // Starts a second ship from inside the first one, right after its save ends and before it tags
    // and records.
    SessionRepo repo;
    QVERIFY(repo.isValid());
    auto session = repo.open();
    const int requests = m_service.requestCount();
    // The optional holds the second task, which the signal handler creates at most once.
    std::optional<QCoro::Task<void>> second;
    // When saving turns off and no second ship exists yet, the second ship starts while the first
    // is still between save and tag.
    connect(&session->saver(), &SessionSaver::isSavingChanged, session.get(), [&] {
        if (!session->saver().isSaving() && !second)
            second = session->ship(pilot);
    });

    QCOMPARE(SessionOutcome::wait(session->ship(pilot)), u"ok"_qs);
    QVERIFY(second);
    QCOMPARE(SessionOutcome::wait(std::move(*second)),
             u"This deliverable is already being shipped."_qs);
    // Only the first ship reached the service; the refused one sent nothing and added no tag.
    QCOMPARE(m_service.requestCount(), requests + 1);
    QCOMPARE(SessionRepo::tags(repo.remote()), QStringList{u"ship/s1e01"_qs});
}

// In a memory session with no lock file, the first pin creates one. Later pins and unpins rewrite
// it, and all-unpinned gives `EmptyLock`.
void tst_DeliverableLifecycle::firstPinCreatesTheLockFile()
{
    auto session = memorySession(
        {ProjectFile(u"slatebox.yaml"_qs, {}, u"type: film\n"_qs), ProjectFile(u"zeta.md"_qs)});
    // With no lock file, a lookup of any hash gives no pin.
    QVERIFY(!session->pinnedCas(u"h1"_qs));

    session->pin(u"h1"_qs, u"cas-1"_qs);
    // Only the new lock file is dirty; the manifest is untouched.
    QCOMPARE(session->files().dirtyPaths(), QSet<QString>{lockPath});
    QCOMPARE(session->pinnedCas(u"h1"_qs), u"cas-1"_qs);
    const ProjectFile lock = session->files().index().value(lockPath);
    QCOMPARE(lock.name, lockPath);
    QVERIFY(!lock.isBinary && !lock.isGroup());
    // In the Project section, in path order.
    QStringList order;
    for (const ProjectFile &item : session->sections().first().items)
        order.append(item.path);
    // The created lock file is placed in the Project section among the existing items, sorted by
    // path.
    QCOMPARE(order, (QStringList{u"slatebox.lock"_qs, u"slatebox.yaml"_qs, u"zeta.md"_qs}));

    session->pin(u"h2"_qs, u"cas-2"_qs);
    // Pinning an already pinned hash replaces its cas, so this read returns the new value.
    session->pin(u"h1"_qs, u"cas-1b"_qs);
    QCOMPARE(session->pinnedCas(u"h1"_qs), u"cas-1b"_qs);
    session->unpin(u"h1"_qs);
    session->unpin(u"h2"_qs);
    QVERIFY(!session->pinnedCas(u"h2"_qs));
    // With every pin removed, the text is exactly `EmptyLock` and not an empty file.
    QCOMPARE(session->files().index().value(lockPath).contents, DeliverableLifecycle::EmptyLock);

    // Unpinning what is not pinned still rewrites the text in its canonical form.
    session->files().setFileContents(lockPath, u"# hand edit\nversion: 1\npins: {}\n"_qs);
    // The hash was never pinned, but the hand-written comment is still dropped and the text
    // returned to canonical form.
    session->unpin(u"never"_qs);
    QCOMPARE(session->files().index().value(lockPath).contents, DeliverableLifecycle::EmptyLock);
}

// Unpinning with no lock file creates none and dirties nothing.
void tst_DeliverableLifecycle::unpinWithoutLockFile()
{
    auto session = memorySession({ProjectFile(u"slatebox.yaml"_qs, {}, u"type: film\n"_qs)});
    session->unpin(u"h1"_qs);
    QVERIFY(!session->files().index().contains(lockPath));
    QVERIFY(session->files().dirtyPaths().isEmpty());
}

// Each map's key is the folder holding the yaml file, and its value is the file text. A nested
// folder such as mara/young gets its own key. The png, markdown, bible file and the location's
// voice.yaml are all absent from the maps, and ada has no entry.
void tst_DeliverableLifecycle::referenceMaps()
{
    auto session = memorySession({
        ProjectFile(u"characters/mara/appearance.yaml"_qs, {}, u"coat: grey"_qs),
        ProjectFile(u"characters/mara/voice.yaml"_qs, {}, u"voice: low"_qs),
        ProjectFile(u"characters/mara/young/appearance.yaml"_qs, {}, u"coat: red"_qs),
        ProjectFile(u"characters/ada/profile.md"_qs, {}, u"# Ada"_qs),
        ProjectFile(u"characters/ada/appearance.png"_qs, {}, {}, {}, {}, true),
        ProjectFile(u"locations/harbour/appearance.yaml"_qs, {}, u"fog: thick"_qs),
        ProjectFile(u"locations/harbour/voice.yaml"_qs, {}, u"gulls"_qs),
        ProjectFile(u"bible/appearance.yaml"_qs, {}, u"not a reference"_qs),
    });
    const QHash<QString, QString> appearance{{u"characters/mara"_qs, u"coat: grey"_qs},
                                             {u"characters/mara/young"_qs, u"coat: red"_qs}};
    QCOMPARE(session->appearanceByRef(), appearance);
    const QHash<QString, QString> voice{{u"characters/mara"_qs, u"voice: low"_qs}};
    QCOMPARE(session->voiceByRef(), voice);
    const QHash<QString, QString> locations{{u"locations/harbour"_qs, u"fog: thick"_qs}};
    QCOMPARE(session->locationByRef(), locations);
}

// Runs the tests under a QCoreApplication, with no GUI, so the event loop serves both the
// session's requests and the responder.
QTEST_GUILESS_MAIN(tst_DeliverableLifecycle)
#include "tst_DeliverableLifecycle.moc"
