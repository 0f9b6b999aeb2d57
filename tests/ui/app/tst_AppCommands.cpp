// The menu commands as the application object wires them, against the reference service: the
// account items follow the sign-in state, the project items follow the focused project window,
// the find items reach the focused text view, and a failing command shows its message.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include "core/app/AppState.h"
#include "core/base/ProjectError.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/Trash.h"
#include "core/service/AccountSession.h"
#include "core/service/SharedNetwork.h"
#include "core/session/ProjectSession.h"
#include "support/ServerProcess.h"
#include "ui/app/AppCommands.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/app/SlateboxApp.h"
#include "ui/app/WelcomeWindow.h"
#include "ui/support/ServiceProject.h"

using Command = AppCommands::Command;

namespace {

const QString token = u"alice-token-1"_qs;

// A text view as the source editor will be: it takes the text-finder actions.
class FindTarget final : public QLineEdit {
    Q_OBJECT
public:
    QList<int> received;
public slots:
    void performTextFinderAction(int action) { received.append(action); }
};

class RefusingTrash final : public Trash {
public:
    void moveToTrash(const QString &) override
    {
        throw ProjectError(u"The Trash refused the item."_qs);
    }
};

} // namespace

class tst_AppCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signedOutOffersSignInUntilBusy();
    void signedInNewProjectShowsTheSheet();
    void updaterIsNotStartedUnderTests();
    void fileMenuSetsTheItemCommandsApart();
    void projectCommandsFollowTheFocusedWindow();
    void deleteFailureIsShownNotThrown();
    void findCommandsReachTheFocusedTextView_data();
    void findCommandsReachTheFocusedTextView();

private:
    QAction *action(Command command) const { return m_app->commands().action(command); }
    // The account items the welcome window's application menu lists, in order: a screen reader
    // reads hidden items too, so the menu must hold only those that apply.
    QStringList listedAccountItems() const
    {
        const QMenu *menu = m_app->welcomeWindow().menuBar()->actions().first()->menu();
        QStringList titles;
        for (const QAction *item : menu->actions()) {
            if (item == action(Command::SignOut) || item == action(Command::SignIn) ||
                item == action(Command::CreateAccount))
                titles.append(item->text());
        }
        return titles;
    }
    // A project window on a fresh clone, loaded and active.
    ProjectWindowRoot *openFocusedProject(const QString &slug);

    ServerProcess m_server;
    std::unique_ptr<SlateboxApp> m_app;
};

void tst_AppCommands::initTestCase()
{
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token}),
             qPrintable(m_server.errorString()));
    qputenv("SLATEBOX_API_BASE_URL", m_server.baseUrl().toString().toUtf8());
    qputenv(SlateboxApp::browserVariable, "/bin/true");
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
}

void tst_AppCommands::init()
{
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
}

void tst_AppCommands::cleanup()
{
    // As at quit: calls still under way are ended before the app goes.
    SharedNetwork::abortAll();
    m_app.reset();
    Trash::setCurrent(nullptr);
}

void tst_AppCommands::signedOutOffersSignInUntilBusy()
{
    KeychainStore::deleteDeviceToken();
    m_app = std::make_unique<SlateboxApp>();
    QVERIFY(!action(Command::SignOut)->isVisible());
    for (Command command : {Command::SignIn, Command::CreateAccount}) {
        QVERIFY(action(command)->isVisible());
        QVERIFY(action(command)->isEnabled());
    }
    QCOMPARE(action(Command::SignIn)->text(), u"Sign In…"_qs);
    QCOMPARE(action(Command::CreateAccount)->text(), u"Create Account…"_qs);
    QCOMPARE(listedAccountItems(), (QStringList{u"Sign In…"_qs, u"Create Account…"_qs}));
    QVERIFY(!action(Command::NewProject)->isEnabled());

    // The browser (here a program that does nothing) is open: both wait for it.
    action(Command::SignIn)->trigger();
    QVERIFY(m_app->account().isBusy());
    QVERIFY(!action(Command::SignIn)->isEnabled());
    QVERIFY(!action(Command::CreateAccount)->isEnabled());

    m_app->account().cancelSignIn();
    QVERIFY(action(Command::SignIn)->isEnabled());
    QVERIFY(action(Command::CreateAccount)->isEnabled());
}

void tst_AppCommands::signedInNewProjectShowsTheSheet()
{
    m_app = std::make_unique<SlateboxApp>();
    QVERIFY(action(Command::SignOut)->isVisible());
    QCOMPARE(action(Command::SignOut)->text(), u"Sign Out…"_qs);
    QVERIFY(!action(Command::SignIn)->isVisible());
    QVERIFY(!action(Command::CreateAccount)->isVisible());
    QCOMPARE(listedAccountItems(), QStringList{u"Sign Out…"_qs});

    QVERIFY(action(Command::NewProject)->isEnabled());
    QVERIFY(!m_app->welcomeWindow().isVisible());
    action(Command::NewProject)->trigger();
    QVERIFY(m_app->welcomeWindow().isVisible());
    QVERIFY(m_app->appState().showNewProject());

    // Signing out takes the command away again.
    action(Command::SignOut)->trigger();
    QVERIFY(!action(Command::NewProject)->isEnabled());
    QVERIFY(action(Command::SignIn)->isVisible());
    QCOMPARE(listedAccountItems(), (QStringList{u"Sign In…"_qs, u"Create Account…"_qs}));
}

void tst_AppCommands::updaterIsNotStartedUnderTests()
{
    m_app = std::make_unique<SlateboxApp>();
    QCOMPARE(action(Command::CheckForUpdates)->text(), u"Check for Updates…"_qs);
    QVERIFY(!action(Command::CheckForUpdates)->isEnabled());
}

// The File menu as listed, "—" for a divider: one before each of the active item's commands,
// so "Delete" never sits right under "Open". With no project window the agent item offers to
// show the pane, as there is none to hide.
void tst_AppCommands::fileMenuSetsTheItemCommandsApart()
{
    m_app = std::make_unique<SlateboxApp>();
    const QList<QAction *> menus = m_app->welcomeWindow().menuBar()->actions();
    QVERIFY(menus.size() >= 4);
    QCOMPARE(menus.at(1)->text(), u"&File"_qs);
    QStringList listed;
    for (const QAction *item : menus.at(1)->menu()->actions())
        listed << (item->isSeparator() ? u"—"_qs : item->text());
    QCOMPARE(listed, (QStringList{u"New Project…"_qs, u"Open Project…"_qs, u"—"_qs, u"Save"_qs,
                                  u"Export Cut…"_qs, u"—"_qs, u"Show in File Manager"_qs, u"—"_qs,
                                  u"Open"_qs, u"—"_qs, u"Delete"_qs, u"—"_qs, u"Close Window"_qs}));

    QVERIFY(!m_app->focusedSession());
    QVERIFY(!action(Command::ExportCut)->isEnabled());
    QCOMPARE(action(Command::ToggleAgent)->text(), u"Show Agent"_qs);
    QVERIFY(!action(Command::ToggleAgent)->isEnabled());
}

ProjectWindowRoot *tst_AppCommands::openFocusedProject(const QString &slug)
{
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, slug);
    if (!ref.isValid())
        return nullptr;
    m_app->openProjectWindow(ref);
    ProjectWindowRoot *window = m_app->projectWindow(ref);
    if (!window)
        return nullptr;
    QSignalSpy finished(window, &ProjectWindowRoot::loadFinished);
    if (window->isLoading() && !finished.wait(10000))
        return nullptr;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

void tst_AppCommands::projectCommandsFollowTheFocusedWindow()
{
    m_app = std::make_unique<SlateboxApp>();
    const QList<Command> projectCommands{Command::Save, Command::ShowInFileManager, Command::Open,
                                         Command::Delete, Command::ToggleAgent};
    for (Command command : projectCommands)
        QVERIFY2(!action(command)->isEnabled(), qPrintable(action(command)->text()));

    ProjectWindowRoot *window = openFocusedProject(u"harbour"_qs);
    QVERIFY(window);
    ProjectSession *session = window->session();
    QVERIFY(session);
    QCOMPARE(m_app->focusedSession(), session);
    QVERIFY(session->activeTab());
    for (Command command : projectCommands)
        QVERIFY2(action(command)->isEnabled(), qPrintable(action(command)->text()));

    // The agent toggle names what it will do and flips the pane.
    QCOMPARE(action(Command::ToggleAgent)->text(), u"Hide Agent"_qs);
    action(Command::ToggleAgent)->trigger();
    QVERIFY(!session->agentPane().agentVisible());
    QCOMPARE(action(Command::ToggleAgent)->text(), u"Show Agent"_qs);

    // Without an active tab there is nothing to show, open or delete.
    session->closeAllTabs();
    for (Command command : {Command::ShowInFileManager, Command::Open, Command::Delete})
        QVERIFY(!action(command)->isEnabled());
    QVERIFY(action(Command::Save)->isEnabled());

    // The welcome window taking focus leaves no project to act on.
    m_app->showWelcomeWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_app->welcomeWindow()));
    QVERIFY(!m_app->focusedSession());
    for (Command command : projectCommands)
        QVERIFY(!action(command)->isEnabled());
}

void tst_AppCommands::deleteFailureIsShownNotThrown()
{
    m_app = std::make_unique<SlateboxApp>();
    ProjectWindowRoot *window = openFocusedProject(u"lighthouse"_qs);
    QVERIFY(window && window->session());
    const QString path = *window->session()->activeTab();
    Trash::setCurrent(std::make_shared<RefusingTrash>());

    action(Command::Delete)->trigger();
    auto *box = window->findChild<QMessageBox *>(u"command-failure"_qs);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), u"The Trash refused the item."_qs);
    // Nothing changed: the file is still there and still open.
    QVERIFY(window->session()->files().index().contains(path));
    QCOMPARE(window->session()->activeTab(), std::optional<QString>(path));
    box->close();
}

void tst_AppCommands::findCommandsReachTheFocusedTextView_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("finderAction");

    QTest::newRow("find") << Command::Find << u"Find…"_qs << QKeySequence(u"Ctrl+F"_qs) << 1;
    QTest::newRow("replace") << Command::FindAndReplace << u"Find and Replace…"_qs
                             << QKeySequence(u"Ctrl+Alt+F"_qs) << 12;
    QTest::newRow("next") << Command::FindNext << u"Find Next"_qs << QKeySequence(u"Ctrl+G"_qs)
                          << 2;
    QTest::newRow("previous") << Command::FindPrevious << u"Find Previous"_qs
                              << QKeySequence(u"Ctrl+Shift+G"_qs) << 3;
    QTest::newRow("selection") << Command::UseSelectionForFind << u"Use Selection for Find"_qs
                               << QKeySequence(u"Ctrl+E"_qs) << 7;
}

void tst_AppCommands::findCommandsReachTheFocusedTextView()
{
    QFETCH(Command, command);
    QFETCH(QString, title);
    QFETCH(QKeySequence, keys);
    QFETCH(int, finderAction);

    m_app = std::make_unique<SlateboxApp>();
    QAction *find = action(command);
    QCOMPARE(find->text(), title);
    QCOMPARE(find->shortcut(), keys);
    // Always enabled, with or without a text view.
    QVERIFY(find->isEnabled());

    // Another widget focused: nothing happens.
    WelcomeWindow &welcome = m_app->welcomeWindow();
    auto *views = new QWidget(&welcome);
    auto *plain = new QLineEdit(views);
    auto *target = new FindTarget;
    auto *layout = new QVBoxLayout(views);
    layout->addWidget(plain);
    layout->addWidget(target);
    welcome.setCentralWidget(views);
    m_app->showWelcomeWindow();
    QVERIFY(QTest::qWaitForWindowActive(&welcome));
    plain->setFocus();
    QCOMPARE(QApplication::focusWidget(), plain);
    find->trigger();
    QVERIFY(target->received.isEmpty());

    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    find->trigger();
    QCOMPARE(target->received, QList<int>{finderAction});
    // The shortcut reaches it through the window's menu bar too.
    QTest::keySequence(&welcome, keys);
    QCOMPARE(target->received, (QList<int>{finderAction, finderAction}));
}

QTEST_MAIN(tst_AppCommands)
#include "tst_AppCommands.moc"
