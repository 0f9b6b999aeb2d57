// The process's updater as the settings tab and the menu command see it.
#include <QSignalSpy>
#include <QTest>

#include "UpdateFeedFixture.h"
#include "core/app/AppUpdater.h"
#include "core/app/UpdaterModel.h"

class tst_UpdaterModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void startDecision_data();
    void startDecision();
    void automaticChecksNotifyOnlyOnChange_data();
    void automaticChecksNotifyOnlyOnChange();
    void automaticChecksSurviveANewModel();
    void unstartedStaysUnableToCheck();
    void startedMirrorsTheLaunchCheck();
    void startedWithoutAutomaticChecksCanCheckAtOnce();

private:
    // A local update feed, started once for the whole class in initTestCase; init gives every test
    // fresh settings and points it at this feed again.
    UpdateFeedFixture m_feed;
};

void tst_UpdaterModel::initTestCase()
{
    QVERIFY2(m_feed.start(), qPrintable(m_feed.server().errorString()));
}

void tst_UpdaterModel::init()
{
    m_feed.freshSettings();
    m_feed.pointAtServer();
}

void tst_UpdaterModel::startDecision_data()
{
    QTest::addColumn<QByteArray>("testing"); // null: unset
    QTest::addColumn<bool>("starts");
    // Only the exact value 1 keeps the updater from starting; unset, 0 and any other text all let
    // it start.
    QTest::newRow("test process") << QByteArray("1") << false;
    QTest::newRow("unset") << QByteArray() << true;
    QTest::newRow("zero") << QByteArray("0") << true;
    QTest::newRow("other text") << QByteArray("yes") << true;
}

void tst_UpdaterModel::startDecision()
{
    QFETCH(QByteArray, testing);
    QFETCH(bool, starts);
    // The variable is saved and put back before the comparison, so a failing row does not leave it
    // changed for later tests.
    const QByteArray before = qgetenv("SLATEBOX_TESTING");
    if (testing.isNull())
        qunsetenv("SLATEBOX_TESTING");
    else
        qputenv("SLATEBOX_TESTING", testing);
    const bool decision = UpdaterModel::shouldStartUpdater();
    qputenv("SLATEBOX_TESTING", before);
    QCOMPARE(decision, starts);
}

void tst_UpdaterModel::automaticChecksNotifyOnlyOnChange_data()
{
    QTest::addColumn<bool>("value");
    QTest::addColumn<int>("emissions");
    QTest::newRow("same value") << true << 0;
    QTest::newRow("new value") << false << 1;
}

void tst_UpdaterModel::automaticChecksNotifyOnlyOnChange()
{
    QFETCH(bool, value);
    QFETCH(int, emissions);
    // Passing false builds a model whose updater is not started; automatic checks are on by
    // default in fresh settings.
    UpdaterModel model(false);
    QVERIFY(model.automaticallyChecksForUpdates());
    QSignalSpy changed(&model, &UpdaterModel::automaticallyChecksForUpdatesChanged);
    QSignalSpy canCheck(&model, &UpdaterModel::canCheckForUpdatesChanged);

    model.setAutomaticallyChecksForUpdates(value);
    QCOMPARE(changed.size(), emissions);
    // Changing the automatic-check flag must not change whether a manual check is possible.
    QCOMPARE(canCheck.size(), 0);
    QCOMPARE(model.automaticallyChecksForUpdates(), value);
    // The value must agree through the model's getter, the updater it wraps and the Qt property
    // read by name.
    QCOMPARE(model.updater().automaticallyChecksForUpdates(), value);
    QCOMPARE(model.property("automaticallyChecksForUpdates").toBool(), value);
}

void tst_UpdaterModel::automaticChecksSurviveANewModel()
{
    m_feed.pointAtCounter();
    {
        UpdaterModel model(false);
        model.setAutomaticallyChecksForUpdates(false);
    }
    QCOMPARE(SettingsStore::current()->value(QString::fromLatin1(AppUpdater::automaticChecksKey)),
             QVariant(false));
    // A started model that reads automatic checks as off can check at once, and within 100 ms it
    // opens no connection to the feed.
    UpdaterModel reopened(true);
    QVERIFY(!reopened.automaticallyChecksForUpdates());
    QVERIFY(reopened.canCheckForUpdates());
    QTest::qWait(100);
    QCOMPARE(m_feed.connections(), 0); // no launch check with automatic checks off
}

void tst_UpdaterModel::unstartedStaysUnableToCheck()
{
    m_feed.pointAtCounter();
    // An unstarted model can never check: asking does nothing, emits nothing and reaches no feed.
    UpdaterModel model(false);
    QSignalSpy canCheck(&model, &UpdaterModel::canCheckForUpdatesChanged);
    QVERIFY(!model.canCheckForUpdates());
    model.checkForUpdates();
    QTest::qWait(100);
    QVERIFY(!model.canCheckForUpdates());
    QCOMPARE(canCheck.size(), 0);
    QCOMPARE(m_feed.connections(), 0);
}

// The launch check runs once; the model's flag follows the updater's to its end.
void tst_UpdaterModel::startedMirrorsTheLaunchCheck()
{
    // Started with automatic checks on, the model cannot check until the launch check ends;
    // canCheckForUpdatesChanged then fires once.
    UpdaterModel model(true);
    QSignalSpy found(&model.updater(), &AppUpdater::updateFound);
    QVERIFY(model.automaticallyChecksForUpdates());
    QVERIFY(!model.canCheckForUpdates());
    QSignalSpy canCheck(&model, &UpdaterModel::canCheckForUpdatesChanged);
    QTRY_VERIFY_WITH_TIMEOUT(model.canCheckForUpdates(), 10000);
    // A short wait lets any late extra emission arrive before the counts are read.
    QTest::qWait(50);
    QCOMPARE(canCheck.size(), 1);
    QCOMPARE(found.size(), 1); // the updater's own start-up check and the model's are one
    // The second argument of updateFound is false for the launch check and true for the check the
    // model asks for below.
    QCOMPARE(found.at(0).at(1).toBool(), false);

    // The program's version is older than what the feed offers.
    model.checkForUpdates();
    QVERIFY(!model.canCheckForUpdates());
    QTRY_VERIFY_WITH_TIMEOUT(model.canCheckForUpdates(), 10000);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(1).at(1).toBool(), true);
}

void tst_UpdaterModel::startedWithoutAutomaticChecksCanCheckAtOnce()
{
    // The setting is stored as off before the model exists, so the started updater has no launch
    // check to wait for and canCheckForUpdates is true at construction.
    SettingsStore::current()->setValue(QString::fromLatin1(AppUpdater::automaticChecksKey), false);
    UpdaterModel model(true);
    QVERIFY(model.canCheckForUpdates());
    QVERIFY(!model.automaticallyChecksForUpdates());
}

QTEST_GUILESS_MAIN(tst_UpdaterModel)
#include "tst_UpdaterModel.moc"
