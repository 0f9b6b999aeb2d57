// A project window's desktop notifications, end to end: the window loaded from the reference
// service, a stand-in notification server on a D-Bus session bus of the test's own. An agent
// turn's end, a failed save and a rendered take are each told once while the window is in the
// background and not while it is active or with the setting off; a name with markup arrives
// escaped; a click brings the window forward on the conversation, the file or the cut.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcoroasyncgenerator.h>

#include "core/agent/AgentConversation.h"
#include "core/app/AppState.h"
#include "core/app/DesktopNotificationSetting.h"
#include "core/app/UpdaterModel.h"
#include "core/platform/DesktopNotifications.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/MemorySettingsStore.h"
#include "core/platform/SettingsStore.h"
#include "core/service/AccountSession.h"
#include "core/service/SharedNetwork.h"
#include "core/session/AgentTurn.h"
#include "core/session/ProjectSession.h"
#include "core/session/SessionSaver.h"
#include "support/NotificationServer.h"
#include "support/PrivateSessionBus.h"
#include "support/ServerProcess.h"
#include "ui/app/AppCommands.h"
#include "ui/app/ProjectNotifications.h"
#include "ui/app/ProjectWindow.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/cut/CutView.h"
#include "ui/cut/ShotCard.h"
#include "ui/cut/ShotInspector.h"
#include "ui/editor/EditorPaneView.h"
#include "ui/support/NoWindows.h"
#include "ui/support/Screenshots.h"
#include "ui/support/ServiceProject.h"

using namespace Qt::StringLiterals;

namespace {

const QString token = u"alice-token-1"_s;
const QString deliverable = u"deliverables/s1e01"_s;

// Set as the stream source of each window's agent turn in openInBackground, so every turn yields
// the single delta "Done." and then ends; both arguments are ignored.
QCoro::AsyncGenerator<AgentChatEvent> oneReply(AgentChatBody, AgentChatHandle)
{
    co_yield AgentChatEvent::delta(u"Done."_s);
}

// Runs git with -C on the clone and returns true only when it exits within 10 s with code 0; a
// timeout counts as failure.
bool gitIn(const QString &clone, const QStringList &arguments)
{
    QProcess git;
    git.start(u"git"_s, QStringList{u"-C"_s, clone} + arguments);
    return git.waitForFinished(10000) && git.exitCode() == 0;
}

// A notification as a server that reads bodies as markup would draw it: the app's icon, the
// summary in bold and the body below.
std::unique_ptr<QWidget> drawn(const NotificationServer::Received &notification)
{
    // The card is fixed at 360 px wide so the body wraps the same way in every screenshot;
    // adjustSize at the end sizes its height to the wrapped text.
    auto card = std::make_unique<QFrame>();
    card->setFrameShape(QFrame::StyledPanel);
    card->setFixedWidth(360);
    auto *row = new QHBoxLayout(card.get());
    auto *icon = new QLabel(card.get());
    icon->setPixmap(QPixmap(qEnvironmentVariable("SLATEBOX_SOURCE_DIR") + u"/src/app/data/"_s +
                            notification.appIcon + u".png"_s)
                        .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *summary = new QLabel(notification.summary, card.get());
    // The summary shows its text exactly as received, while the body below is read as rich text,
    // so entities escaped by the app show as the characters they stand for.
    summary->setTextFormat(Qt::PlainText);
    QFont bold = summary->font();
    bold.setBold(true);
    summary->setFont(bold);
    texts->addWidget(summary);
    auto *body = new QLabel(notification.body, card.get());
    body->setTextFormat(Qt::RichText);
    body->setWordWrap(true);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    card->adjustSize();
    return card;
}

} // namespace

// Every test opens its own window on a project. The window is pushed behind m_elsewhere so that
// notifications are allowed, and each test checks what the notification server received.
class tst_ProjectNotifications : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void aTurnsEndIsToldOnceAndOpensItsConversation();
    void nothingIsToldWhileActiveOrSwitchedOff();
    void aFailedSaveIsToldAndOpensTheFile();
    void aRenderedTakeIsToldAndOpensTheCut();

private:
    // Attaches the notifications, shows the window and waits for its load. It then swaps in
    // oneReply and hands activation to m_elsewhere. The returned window is loaded but not active.
    std::unique_ptr<ProjectWindowRoot> openInBackground(const ProjectRef &ref);
    // Ends one agent turn in the window's active conversation.
    static void runTurn(ProjectSession &session);
    // A QVERIFY failure here returns only from this helper, but it still marks the running test as
    // failed.
    void goToBackground(ProjectWindowRoot &window);

    ServerProcess m_server;
    PrivateSessionBus m_bus;
    NoWindows m_windows;
    AccountSession *m_account = nullptr;
    AppState *m_appState = nullptr;
    AppCommands *m_commands = nullptr;
    ProjectRef m_ref;
    std::unique_ptr<NotificationServer> m_notifications;
    // Shared with ProjectNotifications::attach; init replaces it for each test and cleanup resets
    // it.
    std::shared_ptr<DesktopNotifications> m_desktop;
    // Kept so a test can switch the notification setting on the same store that
    // SettingsStore::current returns.
    std::shared_ptr<MemorySettingsStore> m_settings;
    // Created once and reused by every test as the active window.
    std::unique_ptr<QWidget> m_elsewhere;
};

void tst_ProjectNotifications::initTestCase()
{
    QVERIFY2(m_server.start({u"--user"_s, u"alice="_s + token, u"--render-seconds"_s, u"1"_s}),
             qPrintable(m_server.errorString()));
    qputenv("SLATEBOX_API_BASE_URL", m_server.baseUrl().toString().toUtf8());
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    // The device token goes into the in-memory store set just above, keyed by this server's URL,
    // so later requests sign in as alice.
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    // The bus must be running before init opens connections on it.
    QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));

    m_account = new AccountSession([](const QUrl &) {}, this);
    m_appState = new AppState(this);
    m_commands = new AppCommands(*m_account, *m_appState, UpdaterModel::shared(), m_windows, this);
    m_ref = ServiceProject::createAndClone(u"alice"_s, u"lantern"_s);
    QVERIFY(m_ref.isValid());
    // Something else to be the active window while the project works in the background.
    m_elsewhere = std::make_unique<QWidget>();
    m_elsewhere->setWindowTitle(u"Elsewhere"_s);
    m_elsewhere->resize(200, 100);
}

void tst_ProjectNotifications::init()
{
    // Counts test functions, so each test opens fresh connections named "server-1"/"app-1", then
    // "server-2"/"app-2", and so on, on the one bus.
    static int run = 0;
    ++run;
    // A new store for each test, so switching the setting off in one test never carries into the
    // next.
    m_settings = std::make_shared<MemorySettingsStore>();
    SettingsStore::setCurrent(m_settings);
    m_notifications =
        std::make_unique<NotificationServer>(m_bus.connection(u"server-"_s + QString::number(run)));
    // The server has to own its bus name before the app side is created and sends to it.
    QVERIFY(m_notifications->isRegistered());
    m_desktop =
        std::make_shared<DesktopNotifications>(m_bus.connection(u"app-"_s + QString::number(run)),
                                               DesktopNotifications::DefaultDesktopEntry);
}

void tst_ProjectNotifications::cleanup()
{
    QDir().mkpath(Screenshots::folder());
    // Each test's received notifications are kept next to its screenshots, in a file named after
    // the test function.
    m_notifications->writeLog(Screenshots::folder() + u"/notifications-"_s +
                              QString::fromUtf8(QTest::currentTestFunction()) + u".txt"_s);
    // The app side is dropped before the server it talks to.
    m_desktop.reset();
    m_notifications.reset();
    SettingsStore::setCurrent(nullptr);
}

void tst_ProjectNotifications::cleanupTestCase()
{
    m_elsewhere.reset();
    // In-flight requests are aborted before the server they go to is stopped.
    SharedNetwork::abortAll();
    m_server.stop();
}

std::unique_ptr<ProjectWindowRoot> tst_ProjectNotifications::openInBackground(const ProjectRef &ref)
{
    auto window = std::make_unique<ProjectWindowRoot>(ref, *m_commands);
    // The unique_ptr owns the window; deleting it on close as well would destroy it twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ProjectNotifications::attach(*window, m_desktop);
    // The spy exists before show, so a loadFinished emitted during show is still caught; the wait
    // only runs if loading is still under way.
    QSignalSpy finished(window.get(), &ProjectWindowRoot::loadFinished);
    window->show();
    if (window->isLoading())
        finished.wait(10000);
    // A failed load leaves no session, and the test's own QVERIFY(session) reports that.
    if (window->session())
        window->session()->agentTurn().setStreamSource(&oneReply);
    goToBackground(*window);
    return window;
}

void tst_ProjectNotifications::goToBackground(ProjectWindowRoot &window)
{
    m_elsewhere->show();
    m_elsewhere->raise();
    m_elsewhere->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_elsewhere.get()));
    // Without this check, a notification missing from a test could come from the window still
    // being active rather than from the code under test.
    QVERIFY(!window.isActiveWindow());
}

void tst_ProjectNotifications::runTurn(ProjectSession &session)
{
    // The spy is made before sending because the turn may end synchronously.
    QSignalSpy ended(&session.agentTurn(), &AgentTurn::turnEnded);
    session.agentPane().activeConversation()->setComposer(u"Tighten the opening"_s);
    session.agentTurn().sendComposer();
    // With the clone's history already read, the turn can end before sendComposer returns.
    QVERIFY(!ended.isEmpty() || ended.wait(30000));
}

void tst_ProjectNotifications::aTurnsEndIsToldOnceAndOpensItsConversation()
{
    auto window = openInBackground(m_ref);
    ProjectSession *session = window->session();
    QVERIFY(session);
    AgentConversation *planning = session->newConversation();
    planning->setCustomTitle(u"<b>Plan</b> & cut"_s);
    runTurn(*session);
    QTRY_COMPARE(m_notifications->received().size(), 1);
    // The wait-then-recheck shows that no second notification follows the first, which is the
    // "told once" part.
    QTest::qWait(200);
    QCOMPARE(m_notifications->received().size(), 1);
    const NotificationServer::Received told = m_notifications->received().first();
    QCOMPARE(told.summary, u"Agent finished"_s);
    // The conversation title's <, > and & arrive as entities, so a server that renders markup
    // shows them literally instead of making "Plan" bold.
    QCOMPARE(told.body, session->windowTitle() + u" — &lt;b&gt;Plan&lt;/b&gt; &amp; cut"_s);
    QCOMPARE(told.hints.value(u"desktop-entry"_s).toString(), u"com.kestrelory.slatebox"_s);
    std::unique_ptr<QWidget> card = drawn(told);
    Screenshots::save(card.get(), u"notification-agent-finished"_s);

    // Meanwhile another tab is in front and the pane is hidden: the click brings both back.
    session->newConversation();
    session->agentPane().setAgentVisible(false);
    m_notifications->click(told.id);
    QTRY_VERIFY(window->isActiveWindow());
    // The second newConversation made another tab active, so this comparison shows that the click
    // switched back to the one the turn ran in.
    QCOMPARE(session->agentPane().activeConversationId(), planning->id());
    QVERIFY(session->agentPane().agentVisible());
}

void tst_ProjectNotifications::nothingIsToldWhileActiveOrSwitchedOff()
{
    auto window = openInBackground(m_ref);
    ProjectSession *session = window->session();
    QVERIFY(session);
    // The first turn runs with the window in front; its missing notification is covered by the
    // zero count below, together with the switched-off turn.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    runTurn(*session);

    goToBackground(*window);
    DesktopNotificationSetting::setEnabled(*m_settings, false);
    runTurn(*session);
    // Leaves time for a late notification to arrive before asserting that none came.
    QTest::qWait(300);
    QCOMPARE(m_notifications->received().size(), 0);

    DesktopNotificationSetting::setEnabled(*m_settings, true);
    runTurn(*session);
    // Exactly one, because the two earlier turns produced none.
    QTRY_COMPARE(m_notifications->received().size(), 1);
}

void tst_ProjectNotifications::aFailedSaveIsToldAndOpensTheFile()
{
    // A project of its own, so breaking its remote leaves m_ref pushable for the other tests.
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_s, u"unsaved"_s);
    QVERIFY(ref.isValid());
    // A remote nothing listens on: the push fails at once.
    QVERIFY(gitIn(ref.localURL(),
                  {u"remote"_s, u"set-url"_s, u"origin"_s, u"http://127.0.0.1:9/none.git"_s}));
    auto window = openInBackground(ref);
    ProjectSession *session = window->session();
    QVERIFY(session);
    QString path;
    // Picks the lexically smallest non-group .md path, so the choice does not depend on the
    // index's iteration order.
    for (auto it = session->files().index().cbegin(); it != session->files().index().cend(); ++it) {
        if (it.key().endsWith(u".md"_s) && !it->isGroup() && (path.isEmpty() || it.key() < path))
            path = it.key();
    }
    QVERIFY(!path.isEmpty());
    session->updateContents(path, u"# Changed\n"_s);
    // Another file is brought to the front, so the click must move the active tab back to the
    // failed one.
    session->open(u"slatebox.yaml"_s);
    session->saver().save();
    QTRY_VERIFY_WITH_TIMEOUT(m_notifications->received().size() == 1, 15000);
    const NotificationServer::Received told = m_notifications->received().first();
    QCOMPARE(told.summary, u"Save failed"_s);
    // Only the prefix is compared: window title, dash, the file's last path segment (e.g.
    // "overview.md" from "bible/overview.md") and a colon; the error text after it varies.
    QVERIFY2(
        told.body.startsWith(session->windowTitle() + u" — "_s + path.section(u'/', -1) + u": "_s),
        qPrintable(told.body));

    m_notifications->click(told.id);
    QTRY_VERIFY(window->isActiveWindow());
    QCOMPARE(session->activeTab(), path);
}

void tst_ProjectNotifications::aRenderedTakeIsToldAndOpensTheCut()
{
    auto window = openInBackground(m_ref);
    ProjectSession *session = window->session();
    QVERIFY(session);
    // The take is rolled while the window is in front; the window only goes to the background once
    // polling has begun, so the notification is about the finish alone.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    session->open(deliverable);
    // Null if the open tab is not shown as a cut, which the next check reports.
    auto *cut = qobject_cast<CutView *>(window->projectWindow()->editorPane()->content());
    QVERIFY(cut);
    // Takes must be loaded before the timeline's first entry and its card can be read.
    QTRY_VERIFY(!cut->isLoadingTakes());
    const QString shot = cut->timeline().entries().first().id();
    // Clicking the shot's card is what brings up the inspector used below.
    QTest::mouseClick(cut->cardFor(shot), Qt::LeftButton);
    ShotInspector *inspector = cut->inspector();
    QVERIFY(inspector);
    QTRY_VERIFY(inspector->isVisible());
    inspector->roll();
    QTRY_VERIFY_WITH_TIMEOUT(inspector->isPolling(), 10000);
    goToBackground(*window);

    // Up to 20 s for the render to finish and the notification to be sent.
    QTRY_VERIFY_WITH_TIMEOUT(m_notifications->received().size() == 1, 20000);
    const NotificationServer::Received told = m_notifications->received().first();
    QCOMPARE(told.summary, u"Take ready"_s);
    // "s1e01" is the last segment of the deliverable path, followed by the shot id read from the
    // timeline.
    QCOMPARE(told.body, session->windowTitle() + u" — s1e01: shot "_s + shot);

    // Meanwhile a file is in front: the click goes back to the cut.
    session->open(u"slatebox.yaml"_s);
    m_notifications->click(told.id);
    QTRY_VERIFY(window->isActiveWindow());
    // The click returns to the deliverable's cut, not to the slatebox.yaml tab opened just before
    // it.
    QCOMPARE(session->activeTab(), deliverable);
}

QTEST_MAIN(tst_ProjectNotifications)
#include "tst_ProjectNotifications.moc"
