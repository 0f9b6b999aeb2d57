// The application object against the reference service: project windows keyed by their ref,
// the start-up task and the agent model catalogue, and deep links handed to the application.
#include <csignal>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMessage.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/service/AccountSession.h"
#include "core/service/AgentModel.h"
#include "core/service/CreatedProject.h"
#include "core/service/DeepLinkCenter.h"
#include "core/service/SharedNetwork.h"
#include "core/session/ChatStore.h"
#include "core/session/ProjectSession.h"
#include "support/ServerProcess.h"
#include "ui/app/AppCommands.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/app/SlateboxApp.h"
#include "ui/app/WelcomeProjects.h"
#include "ui/app/WelcomeWindow.h"
#include "ui/support/ServiceProject.h"

namespace {

const QString token = u"alice-token-1"_qs;

QStringList catalogIds()
{
    QStringList ids;
    for (const AgentModel &model : AgentModel::catalog())
        ids.append(model.id);
    return ids;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void pointAt(const QUrl &baseUrl)
{
    qputenv("SLATEBOX_API_BASE_URL", baseUrl.toString().toUtf8());
}

} // namespace

class tst_SlateboxApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void projectWindowsAreKeyedByRef();
    void deletingAnOpenProjectLeavesNoChatsFile();
    // In this order: the catalogue is replaced once for the process.
    void menusComeWithTheAccountState();
    void startupTaskKeepsCatalogueWhenTheRequestFails();
    void startupTaskReplacesCatalogue();
    void onlySlateboxLinksReachTheAccount_data();
    void onlySlateboxLinksReachTheAccount();
    void emptyHandOffBringsAWindowForward();
    void endsWithProjectWindowsOpen();
    // Last: the signal ends with a quit of the application.
    void sigtermKeepsUnsavedEdits_data();
    void sigtermKeepsUnsavedEdits();

private:
    ServerProcess m_server;
    std::unique_ptr<SlateboxApp> m_app;
};

void tst_SlateboxApp::initTestCase()
{
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token}),
             qPrintable(m_server.errorString()));
    qputenv(SlateboxApp::browserVariable, "/bin/true");
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
}

void tst_SlateboxApp::init()
{
    pointAt(m_server.baseUrl());
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
    m_app = std::make_unique<SlateboxApp>();
}

void tst_SlateboxApp::cleanup()
{
    // As at quit: calls still under way are ended before the app goes.
    SharedNetwork::abortAll();
    m_app.reset();
}

void tst_SlateboxApp::projectWindowsAreKeyedByRef()
{
    const ProjectRef harbour = ServiceProject::createAndClone(u"alice"_qs, u"harbour"_qs);
    QVERIFY(harbour.isValid());
    const ProjectRef other{u"alice"_qs, u"not-cloned"_qs};

    m_app->openProjectWindow(harbour);
    ProjectWindowRoot *first = m_app->projectWindow(harbour);
    QVERIFY(first);
    QVERIFY(first->isVisible());
    m_app->openProjectWindow(harbour);
    QCOMPARE(m_app->projectWindow(harbour), first);
    QCOMPARE(m_app->projectWindowCount(), 1);

    m_app->openProjectWindow(other);
    QCOMPARE(m_app->projectWindowCount(), 2);
    QVERIFY(m_app->projectWindow(other) != first);

    // Closing forgets the window at once: opening the ref again makes a new one.
    QSignalSpy loaded(first, &ProjectWindowRoot::loadFinished);
    if (first->isLoading())
        QVERIFY(loaded.wait(10000));
    m_app->closeProjectWindow(harbour);
    QVERIFY(!m_app->projectWindow(harbour));
    QCOMPARE(m_app->projectWindowCount(), 1);
    m_app->closeProjectWindow(harbour); // not open: nothing happens
    QCOMPARE(m_app->projectWindowCount(), 1);
    m_app->openProjectWindow(harbour);
    QVERIFY(m_app->projectWindow(harbour));
    QCOMPARE(m_app->projectWindowCount(), 2);
}

// The welcome window deletes a project whose window is open: the window goes first, writing
// its chats as every close does, so the chats file removed after it stays removed.
void tst_SlateboxApp::deletingAnOpenProjectLeavesNoChatsFile()
{
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, u"doomed"_qs);
    QVERIFY(ref.isValid());
    m_app->openProjectWindow(ref);
    const QPointer<ProjectWindowRoot> window = m_app->projectWindow(ref);
    QVERIFY(window);
    QSignalSpy loaded(window.data(), &ProjectWindowRoot::loadFinished);
    if (window->isLoading())
        QVERIFY(loaded.wait(10000));
    ProjectSession *session = window->session();
    QVERIFY(session);
    session->agentPane().activeConversation()->appendMessage(
        AgentMessage::user(u"Keep the fog low."_qs));
    session->persistChatNow();
    const QString chats = ChatStore::chatFile(ref.org, ref.slug);
    QVERIFY(QFileInfo::exists(chats));

    CreatedProject project;
    project.org = ref.org;
    project.slug = ref.slug;
    m_app->welcomeWindow().findChild<WelcomeProjects *>()->remove(project);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(ref.localURL()), 10000);
    QTRY_VERIFY(window.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!QFileInfo::exists(chats));
    QVERIFY(!m_app->projectWindow(ref));
}

// At a launch the keychain is read after the welcome window's first frame; the menus, which
// offer Sign In or Sign Out, come with the answer and never show the wrong one.
void tst_SlateboxApp::menusComeWithTheAccountState()
{
    m_app.reset();
    auto keychain = std::make_shared<MemorySecretStore>();
    KeychainStore::setSecretStore(keychain);
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
    KeychainStore::setSecretStore(keychain); // not read yet, as at a launch
    m_app = std::make_unique<SlateboxApp>();
    WelcomeWindow &welcome = m_app->welcomeWindow();
    QVERIFY(!welcome.menuWidget());

    m_app->start();
    QTRY_VERIFY(m_app->account().credentialsKnown());
    QVERIFY(welcome.menuWidget());
    QVERIFY(m_app->commands().action(AppCommands::Command::SignOut)->isVisible());
    QVERIFY(!m_app->commands().action(AppCommands::Command::SignIn)->isVisible());
}

void tst_SlateboxApp::startupTaskKeepsCatalogueWhenTheRequestFails()
{
    // A service that was there and is gone: its port refuses.
    ServerProcess gone;
    QVERIFY2(gone.start({u"--user"_qs, u"alice="_qs + token}), qPrintable(gone.errorString()));
    const QUrl goneUrl = gone.baseUrl();
    gone.stop();
    pointAt(goneUrl);

    const QStringList before = catalogIds();
    QCOMPARE(AgentModel::catalog(), AgentModel::builtInCatalog());
    QCoro::waitFor(m_app->runStartupTask());
    QCOMPARE(catalogIds(), before);
    QVERIFY(!m_app->account().errorMessage());
}

void tst_SlateboxApp::startupTaskReplacesCatalogue()
{
    // The service's list differs from the built-in one on purpose.
    const QStringList served{u"director-1"_qs,    u"gpt-5.6-sol"_qs,     u"gpt-5.6-luna"_qs,
                             u"claude-opus-5"_qs, u"claude-sonnet-5"_qs, u"grok-4.6"_qs};
    QVERIFY(catalogIds() != served);
    QCoro::waitFor(m_app->runStartupTask());
    QCOMPARE(catalogIds(), served);
    QVERIFY(m_app->account().user());
}

void tst_SlateboxApp::onlySlateboxLinksReachTheAccount_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("reaches");

    QTest::newRow("other scheme") << QUrl(u"other://auth?code=abc"_qs) << false;
    QTest::newRow("web link") << QUrl(u"https://auth?code=abc"_qs) << false;
    QTest::newRow("slatebox") << QUrl(u"slatebox://auth"_qs) << true;
}

void tst_SlateboxApp::onlySlateboxLinksReachTheAccount()
{
    QFETCH(QUrl, url);
    QFETCH(bool, reaches);
    KeychainStore::deleteDeviceToken();
    m_app = std::make_unique<SlateboxApp>();
    AccountSession &account = m_app->account();
    account.signIn(false);
    QVERIFY(account.isBusy());

    QSignalSpy posted(&DeepLinkCenter::instance(), &DeepLinkCenter::deepLinkReceived);
    m_app->openURLs({url});
    QCOMPARE(posted.count(), reaches ? 1 : 0);
    // A callback without a code ends the waiting sign-in with an error; anything else leaves
    // it waiting.
    QCOMPARE(account.isBusy(), !reaches);
    QCOMPARE(account.errorMessage().has_value(), reaches);
}

void tst_SlateboxApp::emptyHandOffBringsAWindowForward()
{
    QVERIFY(!m_app->welcomeWindow().isVisible());
    m_app->openURLs({});
    QVERIFY(m_app->welcomeWindow().isVisible());
}

void tst_SlateboxApp::endsWithProjectWindowsOpen()
{
    QList<QPointer<ProjectWindowRoot>> windows;
    for (const QString &slug : {u"one"_qs, u"two"_qs, u"three"_qs, u"four"_qs}) {
        const ProjectRef ref{u"alice"_qs, slug};
        m_app->openProjectWindow(ref);
        windows.append(m_app->projectWindow(ref));
    }
    QCOMPARE(m_app->projectWindowCount(), 4);
    m_app.reset();
    for (const QPointer<ProjectWindowRoot> &window : windows)
        QVERIFY(window.isNull());
}

void tst_SlateboxApp::sigtermKeepsUnsavedEdits_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

// A logout ends the app with SIGTERM, a closed terminal with SIGHUP: the typing is written into
// the clone as closing the window would.
void tst_SlateboxApp::sigtermKeepsUnsavedEdits()
{
    QFETCH(int, signalNumber);
    const QString slug = u"ended-"_qs + QString::number(signalNumber);
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, slug);
    QVERIFY(ref.isValid());
    m_app->openProjectWindow(ref);
    ProjectWindowRoot *window = m_app->projectWindow(ref);
    QVERIFY(window);
    QSignalSpy loaded(window, &ProjectWindowRoot::loadFinished);
    if (window->isLoading())
        QVERIFY(loaded.wait(10000));
    ProjectSession *session = window->session();
    QVERIFY(session && session->activeTab());
    const QString file = ref.localURL() + u'/' + *session->activeTab();
    session->updateContents(*session->activeTab(), u"INT. QUAY - NIGHT\n"_qs);

    ::raise(signalNumber);
    QTRY_COMPARE(fileBytes(file), QByteArray("INT. QUAY - NIGHT\n"));
}

QTEST_MAIN(tst_SlateboxApp)
#include "tst_SlateboxApp.moc"
