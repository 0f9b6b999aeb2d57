// The updater against the reference service's update m_feed.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "UpdateFeedFixture.h"
#include "core/app/AppUpdater.h"

// Lets QSignalSpy hold AppUpdate arguments; initTestCase also registers the type at run time.
Q_DECLARE_METATYPE(AppUpdate)

namespace {

// Signals of one updater, read after its check has ended.
struct Outcomes {
    // The spies attach here, so only signals sent after an Outcomes is built are counted.
    explicit Outcomes(AppUpdater &updater)
        : found(&updater, &AppUpdater::updateFound)
        , none(&updater, &AppUpdater::noUpdateFound)
        , failed(&updater, &AppUpdater::checkFailed)
        , canCheck(&updater, &AppUpdater::canCheckForUpdatesChanged)
    {
    }
    // Counts only the three end-of-check signals; changes of canCheck are counted separately.
    int total() const { return found.size() + none.size() + failed.size(); }

    QSignalSpy found;
    QSignalSpy none;
    QSignalSpy failed;
    QSignalSpy canCheck;
};

// Waits until the updater may check again, then a little longer for stray signals.
bool settle(const AppUpdater &updater)
{
    // Waits up to ten seconds for the check to end and reports whether it did.
    const bool done = QTest::qWaitFor([&] { return updater.canCheckForUpdates(); }, 10000);
    // The extra wait lets an unwanted second outcome arrive before the counts are read.
    QTest::qWait(20);
    return done;
}

void turnAutomaticChecks(bool on)
{
    SettingsStore::current()->setValue(QString::fromLatin1(AppUpdater::automaticChecksKey), on);
}

} // namespace

class tst_AppUpdater : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void userCheck_data();
    void userCheck();
    void backgroundCheckOnlyReportsUpdates_data();
    void backgroundCheckOnlyReportsUpdates();
    void canCheckFollowsTheRunningCheck();
    void startedChecksAtOnceAndDaily();
    void automaticChecksOffMeansNoScheduledCheck();
    void unstartedNeverAsks();

private:
    UpdateFeedFixture m_feed;
};

void tst_AppUpdater::initTestCase()
{
    qRegisterMetaType<AppUpdate>();
    QVERIFY2(m_feed.start(), qPrintable(m_feed.server().errorString()));
}

void tst_AppUpdater::init()
{
    // Every test starts from empty settings with the client aimed at the reference service. Rows
    // that need a dead or counting endpoint re-aim it afterwards.
    m_feed.freshSettings();
    m_feed.pointAtServer();
}

void tst_AppUpdater::userCheck_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("outcome"); // "found", "none" or "failed"

    QTest::newRow("older: newer version found") << u"0.1.0"_qs << true << u"found"_qs;
    QTest::newRow("same version: no update") << u"9.9.0"_qs << true << u"none"_qs;
    // Versions compare by number: 10.0 against the offered 9.9.0 puts 10 against 9, so there is no
    // update. Comparing them as text would put "10.0" first and report one.
    QTest::newRow("newer than offered: no update") << u"10.0"_qs << true << u"none"_qs;
    QTest::newRow("server down: failed") << u"0.1.0"_qs << false << u"failed"_qs;
    // A current version that cannot be parsed ends the check as a failure.
    QTest::newRow("refused version: failed") << u"not-a-version"_qs << true << u"failed"_qs;
}

void tst_AppUpdater::userCheck()
{
    QFETCH(QString, version);
    QFETCH(bool, serverUp);
    QFETCH(QString, outcome);
    // With automatic checks on, a started updater checks at once on its own, which adds an
    // outcome. Turning them off leaves only the requested check.
    turnAutomaticChecks(false);
    if (!serverUp)
        m_feed.pointAtNobody();
    AppUpdater updater(true, version);
    Outcomes outcomes(updater);

    updater.checkForUpdates();
    QVERIFY(!updater.canCheckForUpdates());
    QVERIFY(settle(updater));
    QCOMPARE(outcomes.total(), 1);
    if (outcome == u"found") {
        QCOMPARE(outcomes.found.size(), 1);
        const AppUpdate update = outcomes.found.at(0).at(0).value<AppUpdate>();
        QCOMPARE(update.version, u"9.9.0"_qs);
        QCOMPARE(update.url.path(), u"/downloads/slatebox-9.9.0-linux-x86_64.tar.gz"_qs);
        QCOMPARE(update.notes, u"Slatebox 9.9.0 for Linux: fixes and improvements."_qs);
        // True marks a check the user asked for; background and start-up checks send false.
        QCOMPARE(outcomes.found.at(0).at(1).toBool(), true);
    } else if (outcome == u"none") {
        QCOMPARE(outcomes.none.size(), 1);
    } else {
        QCOMPARE(outcomes.failed.size(), 1);
        QVERIFY(!outcomes.failed.at(0).at(0).toString().isEmpty());
    }
}

void tst_AppUpdater::backgroundCheckOnlyReportsUpdates_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<bool>("found");

    QTest::newRow("update") << u"0.1.0"_qs << true << true;
    QTest::newRow("up to date: silent") << u"9.9.0"_qs << true << false;
    QTest::newRow("server down: silent") << u"0.1.0"_qs << false << false;
}

void tst_AppUpdater::backgroundCheckOnlyReportsUpdates()
{
    QFETCH(QString, version);
    QFETCH(bool, serverUp);
    QFETCH(bool, found);
    turnAutomaticChecks(false);
    if (!serverUp)
        m_feed.pointAtNobody();
    AppUpdater updater(true, version);
    Outcomes outcomes(updater);

    updater.checkInBackground();
    QVERIFY(!updater.canCheckForUpdates());
    QVERIFY(settle(updater));
    // A background check signals only a found update. Being up to date or unable to reach the feed
    // stays silent.
    QCOMPARE(outcomes.total(), found ? 1 : 0);
    if (found) {
        QCOMPARE(outcomes.found.at(0).at(0).value<AppUpdate>().version, u"9.9.0"_qs);
        QCOMPARE(outcomes.found.at(0).at(1).toBool(), false);
    }
}

// One check at a time: a second request while one runs is joined to it.
void tst_AppUpdater::canCheckFollowsTheRunningCheck()
{
    turnAutomaticChecks(false);
    AppUpdater updater(true, u"0.1.0"_qs);
    QVERIFY(updater.canCheckForUpdates());
    Outcomes outcomes(updater);

    updater.checkForUpdates();
    // The second user request and the background request join the running check. The result is one
    // outcome and one false-then-true pair of canCheck changes.
    updater.checkForUpdates();
    updater.checkInBackground();
    QVERIFY(settle(updater));
    QCOMPARE(outcomes.found.size(), 1);
    QCOMPARE(outcomes.canCheck.size(), 2);
    QCOMPARE(outcomes.canCheck.at(0).at(0).toBool(), false);
    QCOMPARE(outcomes.canCheck.at(1).at(0).toBool(), true);
}

void tst_AppUpdater::startedChecksAtOnceAndDaily()
{
    // Nothing is written, so automatic checks default to on and a started updater checks straight
    // away.
    AppUpdater updater(true, u"0.1.0"_qs);
    QVERIFY(updater.automaticallyChecksForUpdates());
    QVERIFY(!updater.canCheckForUpdates()); // the start-up check runs
    Outcomes outcomes(updater);
    QVERIFY(settle(updater));
    QCOMPARE(outcomes.found.size(), 1);
    QCOMPARE(outcomes.found.at(0).at(1).toBool(), false);

    const QList<QTimer *> timers = updater.findChildren<QTimer *>();
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers.first()->isActive());
    QCOMPARE(timers.first()->intervalAsDuration(), std::chrono::hours(24));

    // Turned off, the schedule stops, and the setting outlives this updater.
    updater.setAutomaticallyChecksForUpdates(false);
    QVERIFY(!timers.first()->isActive());
    // A new updater on the same settings reads off, so the setter stores the choice rather than
    // keeping it only in the instance.
    QVERIFY(!AppUpdater(false, u"0.1.0"_qs).automaticallyChecksForUpdates());
    updater.setAutomaticallyChecksForUpdates(true);
    QVERIFY(timers.first()->isActive());
}

void tst_AppUpdater::automaticChecksOffMeansNoScheduledCheck()
{
    turnAutomaticChecks(false);
    m_feed.pointAtCounter();
    AppUpdater updater(true, u"0.1.0"_qs);
    QVERIFY(updater.canCheckForUpdates());
    // Leaves time for any start-up request to reach the counter, which must see none.
    QTest::qWait(100);
    QCOMPARE(m_feed.connections(), 0);
    for (const QTimer *timer : updater.findChildren<QTimer *>())
        QVERIFY(!timer->isActive());
}

void tst_AppUpdater::unstartedNeverAsks()
{
    m_feed.pointAtCounter();
    // An unstarted updater reports automatic checks on but never allows a check. Both requests are
    // dropped with no connection, no signal and no canCheck change.
    AppUpdater updater(false, u"0.1.0"_qs);
    Outcomes outcomes(updater);
    QVERIFY(updater.automaticallyChecksForUpdates());
    QVERIFY(!updater.canCheckForUpdates());

    updater.checkForUpdates();
    updater.checkInBackground();
    QTest::qWait(100);
    QCOMPARE(m_feed.connections(), 0);
    QCOMPARE(outcomes.total(), 0);
    QCOMPARE(outcomes.canCheck.size(), 0);
    QVERIFY(!updater.canCheckForUpdates());
}

QTEST_GUILESS_MAIN(tst_AppUpdater)
#include "tst_AppUpdater.moc"
