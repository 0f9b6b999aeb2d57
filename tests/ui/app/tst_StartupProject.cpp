// The project a launch names in SLATEBOX_DEMO_PROJECT, against the reference service: read once
// from the environment, opened from the welcome window's listing (cloned first) on its first
// deliverable's cut, and left alone when the listing lacks it.
#include <algorithm>
#include <memory>

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/service/CreatedProject.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/ProjectSession.h"
#include "support/ScratchHome.h"
#include "support/ServerProcess.h"
#include "ui/app/ProjectListModel.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/app/SlateboxApp.h"
#include "ui/app/StartupProject.h"
#include "ui/app/WelcomeProjects.h"
#include "ui/app/WelcomeWindow.h"

namespace {

// Declared at namespace scope, so it is constructed before QTEST_MAIN's main runs and lives until
// the process ends, across every test in this file.
ScratchHome scratchHome;

// Given to the server as alice's token at start and saved in the keychain under the server's
// address, so each app made in init starts signed in as alice.
const QString token = u"alice-token-1"_qs;

void createOnService(const QString &slug)
{
    // QCoro::waitFor blocks until the service answers, so the project exists under org alice
    // before the test goes on.
    QCoro::waitFor(SlateboxAPI::current().createProject(u"alice"_qs, slug, u"Harbour Lights"_qs,
                                                        ProjectType::Series));
}

// Waits for the welcome window's listing to end, started by the app's first show.
bool listingEnded(WelcomeProjects &projects)
{
    // False if the listing is still loading after 10 seconds, and also if it ended with an error
    // message, so a failed listing cannot pass as an empty one.
    return QTest::qWaitFor([&] { return !projects.isLoading(); }, 10000) &&
           !projects.errorMessage();
}

} // namespace

// The server and keychain are set up once for all tests, while each test gets a new SlateboxApp
// from init that cleanup destroys.
class tst_StartupProject : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsTheVariableOnce_data();
    void readsTheVariableOnce();
    void opensTheProjectOnItsFirstCut();
    void aProjectTheListingLacksLeavesTheWelcomeWindow();

private:
    ServerProcess m_server;
    // Rebuilt for every test, so a StartupProject or window from one test never sees the next.
    std::unique_ptr<SlateboxApp> m_app;
};

void tst_StartupProject::initTestCase()
{
    // The server's error string is printed if it fails to start, since every later test depends on
    // it.
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token}),
             qPrintable(m_server.errorString()));
    // Set before init makes any SlateboxApp, so each app talks to this server.
    qputenv("SLATEBOX_API_BASE_URL", m_server.baseUrl().toString().toUtf8());
    // A program that exits at once, so anything the app hands to the browser opens nothing.
    qputenv(SlateboxApp::browserVariable, "/bin/true");
    // An in-memory store replaces the secret store before the token is saved, so the save at the
    // next line lands in it.
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
}

void tst_StartupProject::init()
{
    m_app = std::make_unique<SlateboxApp>();
}

void tst_StartupProject::cleanup()
{
    // Destroying the app also deletes the StartupProject that each test created with the app as
    // its parent.
    m_app.reset();
}

void tst_StartupProject::readsTheVariableOnce_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected"); // "org/slug", or empty for none

    QTest::newRow("org and slug") << QByteArray("demo/lighthouse") << u"demo/lighthouse"_qs;
    // Sets the variable to an empty value rather than unsetting it, so the empty case is read like
    // any other.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("no slug") << QByteArray("demo") << QString();
    QTest::newRow("empty slug") << QByteArray("demo/") << QString();
    QTest::newRow("a path") << QByteArray("demo/lighthouse/extra") << QString();
    // Each of these shapes is rejected: "demo" has no slug, "demo/" has an empty slug, a third
    // segment makes a path, and ".." is refused as a slug.
    QTest::newRow("dot dot") << QByteArray("demo/..") << QString();
}

void tst_StartupProject::readsTheVariableOnce()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    qputenv(StartupProject::variable, value);
    // For "demo/lighthouse" this gives org "demo" and slug "lighthouse", which the comparison
    // joins back into "demo/lighthouse"; a rejected value gives no ref and compares as an empty
    // string.
    const std::optional<ProjectRef> ref = StartupProject::takeFromEnvironment();
    QCOMPARE(ref ? ref->org + u'/' + ref->slug : QString(), expected);
    // Reading consumes the variable whether or not it held a valid ref, so a second call finds
    // nothing.
    QVERIFY(!qEnvironmentVariableIsSet(StartupProject::variable));
    QVERIFY(!StartupProject::takeFromEnvironment());
}

void tst_StartupProject::opensTheProjectOnItsFirstCut()
{
    createOnService(u"harbour"_qs);
    const ProjectRef ref{u"alice"_qs, u"harbour"_qs};
    // Checked before the start so that the later isCloned shows the startup itself made the clone.
    QVERIFY(!ref.isCloned());
    // Created before start() so it is in place when the app's first listing ends.
    new StartupProject(ref, *m_app, m_app.get());
    m_app->start();

    QVERIFY(QTest::qWaitFor(
        [&] {
            const ProjectWindowRoot *window = m_app->projectWindow(ref);
            // The pilot deliverable s1e01 being the active tab is what "opened on its first cut"
            // means here.
            return window && !window->isLoading() && window->session() &&
                   window->session()->activeTab() == u"deliverables/s1e01"_qs;
        },
        20000));
    QVERIFY(ref.isCloned());
    // Opening the project takes the welcome window down.
    QVERIFY(!m_app->welcomeWindow().isVisible());
    // The script the project opens on stays as the tab before the cut.
    QCOMPARE(m_app->projectWindow(ref)->session()->openTabs(),
             QStringList({u"deliverables/s1e01/script.fountain"_qs, u"deliverables/s1e01"_qs}));
}

void tst_StartupProject::aProjectTheListingLacksLeavesTheWelcomeWindow()
{
    // The slug is not on the service yet, so the first listing lacks it.
    const ProjectRef ref{u"alice"_qs, u"later"_qs};
    new StartupProject(ref, *m_app, m_app.get());
    m_app->start();
    WelcomeProjects &projects = m_app->welcomeWindow().projects();
    QVERIFY(listingEnded(projects));
    QCOMPARE(m_app->projectWindowCount(), 0);
    QVERIFY(m_app->welcomeWindow().isVisible());

    // It acts on the first listing only: a project made afterwards is not opened by a later one.
    createOnService(ref.slug);
    // A second listing, now including the project made just above.
    projects.refresh();
    QVERIFY(listingEnded(projects));
    const QList<CreatedProject> listed = projects.model().projects();
    // Confirms the project really is listed, so no window afterwards is down to StartupProject
    // ignoring later listings.
    QVERIFY(std::any_of(listed.begin(), listed.end(),
                        [&](const CreatedProject &project) { return project.slug == ref.slug; }));
    // Gives any open the second listing might trigger time to begin before counting windows.
    QTest::qWait(200);
    QCOMPARE(m_app->projectWindowCount(), 0);
    QVERIFY(!ref.isCloned());
}

QTEST_MAIN(tst_StartupProject)
#include "tst_StartupProject.moc"
