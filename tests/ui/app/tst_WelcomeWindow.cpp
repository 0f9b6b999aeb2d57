// The welcome window against the reference service: sign-in screen, listing, opening with and
// without a clone, the delete confirmation, the order of a delete's effects and a create that
// ends after its sheet was dismissed.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include "core/app/AppState.h"
#include "core/base/ClonesRoot.h"
#include "core/git/GitSocketStream.h"
#include "core/platform/FreedesktopTrash.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/project/ProjectRef.h"
#include "core/service/APIEnvironment.h"
#include "core/service/AccountSession.h"
#include "core/service/ServiceClient.h"
#include "core/service/SharedNetwork.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/ChatStore.h"
#include "support/ScratchHome.h"
#include "support/ServerProcess.h"
#include "ui/app/AccountPendingView.h"
#include "ui/app/AppWindows.h"
#include "ui/app/NewProjectSheet.h"
#include "ui/app/ProjectListModel.h"
#include "ui/app/ProjectPickerView.h"
#include "ui/app/ProjectRowDelegate.h"
#include "ui/app/WelcomeProjects.h"
#include "ui/app/WelcomeWindow.h"
#include "ui/support/Screenshots.h"
#include "ui/widgets/EmptyStateView.h"

using namespace std::chrono_literals;

namespace {

ScratchHome scratchHome;

const QString demoToken = u"demo-token-0001"_qs;
const QString emptyToken = u"empty-token-0001"_qs;

void useToken(const std::optional<QString> &token)
{
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    if (token)
        KeychainStore::saveDeviceToken(*token, APIEnvironment::configured().baseURL);
}

// A keychain holding `token` (if any) that this process has not read yet, as at a launch.
std::shared_ptr<MemorySecretStore> unreadKeychain(const std::optional<QString> &token)
{
    auto store = std::make_shared<MemorySecretStore>();
    KeychainStore::setSecretStore(store);
    if (token)
        KeychainStore::saveDeviceToken(*token, APIEnvironment::configured().baseURL);
    KeychainStore::setSecretStore(store); // forgets the cached answer
    return store;
}

QString refText(const ProjectRef &ref)
{
    return ref.org + u'/' + ref.slug;
}

// The windows the welcome window asks for, as lines of `effects` in the order asked.
class RecordingWindows final : public AppWindows {
public:
    explicit RecordingWindows(QStringList &effects, std::function<QString()> closeNote = {})
        : m_effects(effects)
        , m_closeNote(std::move(closeNote))
    {
    }
    void openProjectWindow(const ProjectRef &ref) override
    {
        m_effects.append(u"open "_qs + refText(ref));
    }
    void closeProjectWindow(const ProjectRef &ref) override
    {
        m_effects.append(u"close "_qs + refText(ref) + (m_closeNote ? m_closeNote() : QString()));
    }
    void showWelcomeWindow() override { m_effects.append(u"show welcome"_qs); }
    void closeWelcomeWindow() override { m_effects.append(u"close welcome"_qs); }

private:
    QStringList &m_effects;
    std::function<QString()> m_closeNote;
};

// The freedesktop Trash, noting each item (and what `note` says at that moment) in `effects`.
class RecordingTrash final : public Trash {
public:
    RecordingTrash(QStringList &effects, std::function<QString()> note)
        : m_effects(effects)
        , m_note(std::move(note))
    {
    }
    void moveToTrash(const QString &absolutePath) override
    {
        m_effects.append(u"trash "_qs + absolutePath + m_note());
        FreedesktopTrash().moveToTrash(absolutePath);
    }

private:
    QStringList &m_effects;
    std::function<QString()> m_note;
};

} // namespace

class tst_WelcomeWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsNeitherPageUntilTheAccountIsKnown_data();
    void showsNeitherPageUntilTheAccountIsKnown();
    void neutralFrameWaitsForTheKeychain();
    void signedOutShowsOnlySignIn();
    void busyRowCancelsAndErrorShows();
    void signingInListsAtOnce();
    void emptyStateOnlyWhenNotLoading();
    void unreachableServiceOffersToTryAgain();
    void talksToTheServiceItIsHandedIn();
    void rowsReadTitleOrgSlugTypeAndButton();
    void openPresentCloneOpensWithoutRequest();
    void returnOpensARowSelectedWithoutTheCursor();
    void rowButtonIsAControlOfItsOwn();
    void openWithoutCloneClonesThenOpens();
    void cloneFailureShowsMessageAndCanRetry();
    void stalledCloneShowsTheRemoteStoppedAnswering();
    void invalidSlugIsNeitherClonedNorOpened();
    void deleteAsksWithProjectTexts();
    void deleteWithNoSelectionDoesNothing();
    void deleteRefusedByServiceTouchesNothingLocal();
    void deleteRunsServiceThenWindowThenTrashThenChats();
    void newProjectSheetFollowsAppState();
    void cancelWhileCreatingStillOpensTheProject();

private:
    struct Welcome {
        QStringList effects;
        AppState appState;
        std::unique_ptr<AccountSession> account;
        std::unique_ptr<RecordingWindows> windows;
        ServiceClient service;
        std::unique_ptr<WelcomeWindow> window;
        QList<QUrl> browserOpened;

        WelcomeProjects &projects() const { return *window->findChild<WelcomeProjects *>(); }
        QListView &list() const { return *window->findChild<QListView *>(u"project-list"_qs); }
        template<typename T = QWidget>
        T *child(const QString &name) const
        {
            return window->findChild<T *>(name);
        }
    };

    // A welcome window over a fresh account session, not shown yet.
    static std::unique_ptr<Welcome> makeWelcome(std::function<QString()> closeNote = {},
                                                ServiceClient service = {});
    // Shows it and waits for the account's state and its listing, if signed in, to end.
    static bool show(Welcome &welcome);
    CreatedProject createProject(const QString &slug, const QString &title,
                                 const QString &org = u"demo"_qs);
    // A folder the window takes for a clone: slatebox.yaml and nothing else.
    static void fakeClone(const ProjectRef &ref);
    static QRect buttonRect(const Welcome &welcome, const QModelIndex &index);
    bool serviceHas(const CreatedProject &project);

    ServerProcess m_server;
    std::unique_ptr<QTemporaryDir> m_clones;
};

void tst_WelcomeWindow::initTestCase()
{
    QVERIFY2(m_server.start(
                 {u"--user"_qs, u"demo="_qs + demoToken, u"--user"_qs, u"empty="_qs + emptyToken}),
             qPrintable(m_server.errorString()));
    qputenv("SLATEBOX_API_BASE_URL", m_server.baseUrl().toString().toUtf8());
    // The Trash lives under the data folder; Qt needs it to exist (see the design notes).
    QVERIFY(QDir().mkpath(QDir::homePath() + u"/.local/share"_qs));
}

void tst_WelcomeWindow::init()
{
    m_clones = std::make_unique<QTemporaryDir>();
    ClonesRoot::setPath(m_clones->path());
    useToken(demoToken);
}

void tst_WelcomeWindow::cleanup()
{
    // A closed sheet may still be asking for its organisations; ended, the call finishes.
    SharedNetwork::abortAll();
    Trash::setCurrent(nullptr);
    ClonesRoot::setPath({});
}

std::unique_ptr<tst_WelcomeWindow::Welcome>
tst_WelcomeWindow::makeWelcome(std::function<QString()> closeNote, ServiceClient service)
{
    auto welcome = std::make_unique<Welcome>();
    welcome->service = std::move(service);
    Welcome *raw = welcome.get();
    welcome->account = std::make_unique<AccountSession>(
        [raw](const QUrl &url) { raw->browserOpened.append(url); });
    welcome->windows = std::make_unique<RecordingWindows>(welcome->effects, std::move(closeNote));
    welcome->window = std::make_unique<WelcomeWindow>(*welcome->account, welcome->appState,
                                                      *welcome->windows, welcome->service);
    return welcome;
}

bool tst_WelcomeWindow::show(Welcome &welcome)
{
    welcome.window->show();
    // Key presses go to the active window only; a window of an earlier test may still hold it.
    welcome.window->activateWindow();
    if (!QTest::qWaitForWindowActive(welcome.window.get()))
        return false;
    return QTest::qWaitFor(
        [&] { return welcome.account->credentialsKnown() && !welcome.projects().isLoading(); },
        10000);
}

CreatedProject tst_WelcomeWindow::createProject(const QString &slug, const QString &title,
                                                const QString &org)
{
    return QCoro::waitFor(
        SlateboxAPI::current().createProject(org, slug, title, ProjectType::Series));
}

void tst_WelcomeWindow::fakeClone(const ProjectRef &ref)
{
    QDir().mkpath(ref.localURL());
    QFile manifest(ref.localURL() + u"/slatebox.yaml"_qs);
    manifest.open(QIODevice::WriteOnly);
    manifest.write("type: series\n");
}

QRect tst_WelcomeWindow::buttonRect(const Welcome &welcome, const QModelIndex &index)
{
    return ProjectRowDelegate::buttonRect(welcome.list().visualRect(index),
                                          index.data(ProjectListModel::ButtonLabelRole).toString(),
                                          welcome.list().font());
}

bool tst_WelcomeWindow::serviceHas(const CreatedProject &project)
{
    const QList<CreatedProject> listed = QCoro::waitFor(SlateboxAPI::current().listProjects());
    return std::any_of(listed.begin(), listed.end(),
                       [&](const CreatedProject &each) { return each.id == project.id; });
}

void tst_WelcomeWindow::showsNeitherPageUntilTheAccountIsKnown_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("signed out") << false;
    QTest::newRow("signed in") << true;
}

// The first frame does not wait for the keychain: it shows neither page, and the keychain is read
// once it is on screen. Then the page the answer calls for shows, and the other is never made.
void tst_WelcomeWindow::showsNeitherPageUntilTheAccountIsKnown()
{
    QFETCH(bool, signedIn);
    const auto keychain = unreadKeychain(signedIn ? std::optional(demoToken) : std::nullopt);
    const int readsBefore = keychain->readCount();
    auto welcome = makeWelcome();
    QSignalSpy contentShown(welcome->window.get(), &WelcomeWindow::contentShown);
    welcome->window->show();
    QVERIFY(welcome->child(u"account-pending"_qs)->isVisible());
    QVERIFY(!welcome->child(u"sign-in"_qs));
    QVERIFY(!welcome->child(u"project-picker"_qs));
    QCOMPARE(keychain->readCount(), readsBefore);
    QCOMPARE(contentShown.size(), 0);

    QVERIFY(show(*welcome));
    QVERIFY(keychain->readCount() > readsBefore);
    QCOMPARE(welcome->account->hasCredentials(), signedIn);
    const QString shown = signedIn ? u"project-picker"_qs : u"sign-in"_qs;
    const QString other = signedIn ? u"sign-in"_qs : u"project-picker"_qs;
    QVERIFY(welcome->child(shown)->isVisible());
    QVERIFY(!welcome->child(other));
    QVERIFY(!welcome->child(u"account-pending"_qs)->isVisible());
    QCOMPARE(contentShown.size(), 1);
}

// However long the keychain takes, the window stays on its neutral frame.
void tst_WelcomeWindow::neutralFrameWaitsForTheKeychain()
{
    unreadKeychain(std::nullopt);
    auto welcome = makeWelcome();
    // A keychain that has not answered yet: nothing asks it.
    auto *pending = welcome->child<AccountPendingView>(u"account-pending"_qs);
    pending->disconnect(welcome->account.get());
    welcome->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(welcome->window.get()));
    Screenshots::save(welcome->window.get(), u"welcome-pending"_qs);
    QTest::qWait(AccountPendingView::LongestWait);
    QVERIFY(pending->isVisible());
    QVERIFY(!welcome->child(u"sign-in"_qs));
    QVERIFY(!welcome->child(u"project-picker"_qs));

    welcome->account->loadCredentials();
    QVERIFY(welcome->child(u"sign-in"_qs)->isVisible());
    QVERIFY(!pending->isVisible());
}

void tst_WelcomeWindow::signedOutShowsOnlySignIn()
{
    useToken(std::nullopt);
    auto welcome = makeWelcome();
    welcome->appState.setShowNewProject(true);
    QSignalSpy contentShown(welcome->window.get(), &WelcomeWindow::contentShown);
    QVERIFY(show(*welcome));
    QCOMPARE(contentShown.size(), 1);
    // The signed-out account task withdraws a pending new-project request.
    QVERIFY(!welcome->appState.showNewProject());
    QVERIFY(!welcome->window->findChild<NewProjectSheet *>());
    QVERIFY(welcome->child(u"sign-in"_qs)->isVisible());
    // The page for signed-in users is not made until someone signs in.
    QVERIFY(!welcome->child(u"project-picker"_qs));
    QCOMPARE(welcome->window->windowTitle(), u"Slatebox"_qs);
    QCOMPARE(welcome->window->size(), QSize(560, 440));

    auto *intro = welcome->child(u"sign-in"_qs)->findChild<EmptyStateView *>();
    QCOMPARE(intro->title(), u"Welcome to Slatebox"_qs);
    QCOMPARE(intro->description(), u"Sign in or create an account to get started."_qs);
    QCOMPARE(welcome->child<QPushButton>(u"sign-in-button"_qs)->text(), u"Sign In"_qs);
    QVERIFY(welcome->child<QPushButton>(u"sign-in-button"_qs)->isDefault());
    QCOMPARE(welcome->child<QPushButton>(u"create-account-button"_qs)->text(),
             u"Create Account"_qs);
    QVERIFY(!welcome->child(u"sign-in-busy"_qs)->isVisible());
    QCOMPARE(welcome->window->centralWidget()->minimumSize(), QSize(460, 380));
    Screenshots::save(welcome->window.get(), u"welcome-signed-out"_qs);

    // Closed and shown again: the content is shown anew.
    welcome->window->close();
    QVERIFY(show(*welcome));
    QCOMPARE(contentShown.size(), 2);
}

void tst_WelcomeWindow::busyRowCancelsAndErrorShows()
{
    useToken(std::nullopt);
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    QTest::mouseClick(welcome->child<QPushButton>(u"sign-in-button"_qs), Qt::LeftButton);
    QCOMPARE(welcome->browserOpened.size(), 1);
    QVERIFY(welcome->child(u"sign-in-busy"_qs)->isVisible());
    QVERIFY(!welcome->child(u"sign-in-button"_qs)->isVisible());
    QCOMPARE(welcome->child<QLabel>(u"sign-in-note"_qs)->text(),
             u"Finish signing in in your browser…"_qs);
    auto *cancel = welcome->child<QPushButton>(u"sign-in-cancel"_qs);
    QCOMPARE(cancel->text(), u"Cancel"_qs);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!welcome->account->isBusy());
    QVERIFY(!welcome->child(u"sign-in-busy"_qs)->isVisible());
    QVERIFY(welcome->child(u"sign-in-button"_qs)->isVisible());

    // A callback without a code ends the sign-in with the account's message, in red, selectable.
    QTest::mouseClick(welcome->child<QPushButton>(u"create-account-button"_qs), Qt::LeftButton);
    QVERIFY(welcome->browserOpened.last().query().contains(u"screen_hint=sign-up"_qs));
    welcome->account->handleAuthCallback(QUrl(u"slatebox://auth?state=1"_qs));
    auto *error = welcome->child<QLabel>(u"sign-in-error"_qs);
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), u"login callback carried no code"_qs);
    QVERIFY(error->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(welcome->child(u"sign-in-button"_qs)->isVisible());
}

void tst_WelcomeWindow::signingInListsAtOnce()
{
    const CreatedProject project = createProject(u"sign-in-list"_qs, u"Sign In List"_qs);
    useToken(std::nullopt);
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    QTest::mouseClick(welcome->child<QPushButton>(u"sign-in-button"_qs), Qt::LeftButton);
    QCOMPARE(welcome->browserOpened.size(), 1);

    // The browser's part: the login form answers with the deep link.
    const QString challenge =
        QUrlQuery(welcome->browserOpened.first()).queryItemValue(u"challenge"_qs);
    QNetworkAccessManager network;
    QNetworkRequest request(m_server.baseUrl().resolved(QUrl(u"v1/auth/login"_qs)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QUrlQuery form;
    form.addQueryItem(u"client"_qs, u"mac"_qs);
    form.addQueryItem(u"challenge"_qs, challenge);
    form.addQueryItem(u"account"_qs, u"demo"_qs);
    std::unique_ptr<QNetworkReply> reply(
        network.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    const QUrl deepLink(QString::fromUtf8(reply->rawHeader("Location")));
    QCOMPARE(deepLink.scheme(), u"slatebox"_qs);

    welcome->account->handleAuthCallback(deepLink);
    QTRY_VERIFY(welcome->account->hasCredentials());
    QVERIFY(welcome->child(u"project-picker"_qs)->isVisible());
    QVERIFY(!welcome->child(u"sign-in"_qs)->isVisible());
    QTRY_VERIFY(welcome->projects().model().indexOfId(project.id).isValid());
}

void tst_WelcomeWindow::emptyStateOnlyWhenNotLoading()
{
    useToken(emptyToken);
    auto welcome = makeWelcome();
    welcome->window->show();
    // The first listing is running: an empty list, not "No projects yet".
    QVERIFY(welcome->projects().isLoading());
    auto *pages = welcome->list().parentWidget();
    QVERIFY(pages->isVisible());
    QVERIFY(welcome->list().isVisible());
    QVERIFY(!welcome->child(u"no-projects"_qs)->isVisible());
    // Signed in from the start: the sign-in page is never made.
    QVERIFY(!welcome->child(u"sign-in"_qs));

    QTRY_VERIFY(!welcome->projects().isLoading());
    auto *empty = welcome->child<EmptyStateView>(u"no-projects"_qs);
    QVERIFY(empty->isVisible());
    QVERIFY(!welcome->list().isVisible());
    QCOMPARE(empty->title(), u"No projects yet"_qs);
    QCOMPARE(empty->description(), u"Create your first project to get started."_qs);
    QCOMPARE(empty->symbol(), FilmSymbol::Kind::FilmStack);
    QVERIFY(welcome->child(u"new-project"_qs)->isVisible());
    Screenshots::save(welcome->window.get(), u"welcome-empty"_qs);
}

// Nothing answers at the service's address: no "No projects yet", which would tell the user
// their projects are gone, but a failed listing with the way to try again.
void tst_WelcomeWindow::unreachableServiceOffersToTryAgain()
{
    const CreatedProject project = createProject(u"tide-tables"_qs, u"Tide Tables"_qs);
    const QByteArray served = qgetenv("SLATEBOX_API_BASE_URL");
    qputenv("SLATEBOX_API_BASE_URL", "http://127.0.0.1:1");
    auto restore = qScopeGuard([served] { qputenv("SLATEBOX_API_BASE_URL", served); });
    // Signed in with the service at that address: a token of another one would sign it out.
    useToken(demoToken);
    auto welcome = makeWelcome();
    welcome->window->show();
    QTRY_VERIFY(!welcome->projects().isLoading());
    auto *unreachable = welcome->child<EmptyStateView>(u"projects-unreachable"_qs);
    QVERIFY(unreachable->isVisible());
    QVERIFY(!welcome->child(u"no-projects"_qs)->isVisible());
    QVERIFY(welcome->child(u"welcome-error"_qs)->isVisible());
    auto *tryAgain = welcome->child<QPushButton>(u"projects-try-again"_qs);
    QVERIFY(tryAgain->isVisible());
    Screenshots::save(welcome->window.get(), u"welcome-unreachable"_qs);

    restore.dismiss();
    qputenv("SLATEBOX_API_BASE_URL", served);
    useToken(demoToken); // and now by the one that answers
    tryAgain->click();
    QTRY_VERIFY(welcome->projects().model().indexOfId(project.id).isValid());
    QTRY_VERIFY(welcome->list().isVisible());
    QVERIFY(!tryAgain->isVisible());
    QVERIFY(!welcome->child(u"welcome-error"_qs)->isVisible());
}

// The projects and the new-project sheet call the service the window is handed, not the one
// the process-wide configuration names (here an address where nothing answers).
void tst_WelcomeWindow::talksToTheServiceItIsHandedIn()
{
    const CreatedProject project = createProject(u"handed-in"_qs, u"Handed In"_qs);
    const QByteArray served = qgetenv("SLATEBOX_API_BASE_URL");
    qputenv("SLATEBOX_API_BASE_URL", "http://127.0.0.1:1");
    auto restore = qScopeGuard([served] { qputenv("SLATEBOX_API_BASE_URL", served); });
    useToken(demoToken); // signed in, as far as the account can tell
    auto welcome = makeWelcome({}, ServiceClient(SlateboxAPI(m_server.baseUrl(), demoToken)));
    QVERIFY(show(*welcome));
    QVERIFY(!welcome->projects().listingFailed());
    QVERIFY(welcome->projects().model().indexOfId(project.id).isValid());

    QTest::mouseClick(welcome->child<QPushButton>(u"new-project"_qs), Qt::LeftButton);
    QPointer<NewProjectSheet> sheet;
    QTRY_VERIFY((sheet = welcome->window->findChild<NewProjectSheet *>()));
    QTRY_VERIFY(sheet->findChild<QComboBox *>(u"org-picker"_qs)->count() > 0);
    QVERIFY(!sheet->findChild<QLabel *>(u"new-project-error"_qs)->isVisible());
    sheet->reject();
}

void tst_WelcomeWindow::rowsReadTitleOrgSlugTypeAndButton()
{
    createProject(u"harbour-night"_qs, u"Harbour at Night"_qs, u"harbour-pictures"_qs);
    const CreatedProject cloned = createProject(u"lighthouse"_qs, u"The Lighthouse Keeper"_qs);
    fakeClone({cloned.org, cloned.slug});
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    QVERIFY(welcome->list().isVisible());
    QVERIFY(!welcome->child(u"no-projects"_qs)->isVisible());

    const QModelIndex row = welcome->projects().model().indexOfId(cloned.id);
    QVERIFY(row.isValid());
    QCOMPARE(row.data(Qt::AccessibleTextRole).toString(),
             u"The Lighthouse Keeper, demo/lighthouse, series, Open"_qs);
    bool sawClone = false;
    for (int i = 0; i < welcome->projects().model().rowCount(); ++i)
        sawClone |= welcome->projects().model().index(i).data(ProjectListModel::ButtonLabelRole) ==
                    u"Clone"_qs;
    QVERIFY(sawClone);
    welcome->list().setCurrentIndex(row);
    Screenshots::save(welcome->window.get(), u"welcome-projects"_qs);
}

void tst_WelcomeWindow::openPresentCloneOpensWithoutRequest()
{
    const CreatedProject project = createProject(u"present-clone"_qs, u"Present Clone"_qs);
    fakeClone({project.org, project.slug});
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    const QModelIndex row = welcome->projects().model().indexOfId(project.id);
    QCOMPARE(row.data(ProjectListModel::ButtonLabelRole).toString(), u"Open"_qs);

    // Synchronous: the window opens before any request could have been answered.
    QTest::mouseClick(welcome->list().viewport(), Qt::LeftButton, {},
                      buttonRect(*welcome, row).center());
    QCOMPARE(welcome->effects, QStringList({u"open demo/present-clone"_qs, u"close welcome"_qs}));
    QVERIFY(!welcome->projects().openingSlug());
    // Never fetched: the folder is still only what the test put there.
    QCOMPARE(QDir(ProjectRef{project.org, project.slug}.localURL())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"slatebox.yaml"_qs});
}

// A row chosen only by selecting it, as an assistive tool does, opens on Return like one the
// cursor moved to.
void tst_WelcomeWindow::returnOpensARowSelectedWithoutTheCursor()
{
    createProject(u"first-row"_qs, u"First Row"_qs);
    const CreatedProject project = createProject(u"chosen-row"_qs, u"Chosen Row"_qs);
    fakeClone({project.org, project.slug});
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    QListView &list = welcome->list();
    list.selectionModel()->clearCurrentIndex();
    const QModelIndex row = welcome->projects().model().indexOfId(project.id);
    list.selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(welcome->effects, QStringList({u"open demo/chosen-row"_qs, u"close welcome"_qs}));
}

namespace {

// The first push button below `parent` in the accessible tree named `name` whose description
// mentions `project`: what an assistive tool walking down from the window finds.
QAccessibleInterface *findButton(QAccessibleInterface *parent, const QString &name,
                                 const QString &project)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QAccessibleInterface *child = parent->child(i);
        if (!child)
            continue;
        if (child->role() == QAccessible::Button && child->text(QAccessible::Name) == name &&
            child->text(QAccessible::Description).contains(project))
            return child;
        if (QAccessibleInterface *found = findButton(child, name, project))
            return found;
    }
    return nullptr;
}

} // namespace

// The row's "Clone"/"Open" is a button of its own: focusable, found by walking the accessible
// tree down from the window (as AT-SPI does), and pressed from there.
void tst_WelcomeWindow::rowButtonIsAControlOfItsOwn()
{
    createProject(u"other-row"_qs, u"Other Row"_qs);
    const CreatedProject project = createProject(u"pressed-row"_qs, u"Pressed Row"_qs);
    fakeClone({project.org, project.slug});
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    const QModelIndex row = welcome->projects().model().indexOfId(project.id);

    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(welcome->window.get());
    QAccessibleInterface *open = nullptr;
    QTRY_VERIFY((open = findButton(window, u"Open"_qs, u"demo/pressed-row"_qs)));
    QVERIFY(open->state().focusable);
    QVERIFY(!open->state().invisible);
    auto *button = qobject_cast<QPushButton *>(open->object());
    QVERIFY(button);
    QVERIFY(button->focusPolicy() & Qt::TabFocus);
    // It sits over the row's painted button.
    const QRect painted = buttonRect(*welcome, row);
    QCOMPARE(button->mapToGlobal(QPoint(0, 0)),
             welcome->list().viewport()->mapToGlobal(painted.topLeft()));

    QVERIFY(open->actionInterface());
    QVERIFY(
        open->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Qt presses a push button with an animated click: the effect follows on a timer.
    open->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(welcome->effects, QStringList({u"open demo/pressed-row"_qs, u"close welcome"_qs}));
}

void tst_WelcomeWindow::openWithoutCloneClonesThenOpens()
{
    const CreatedProject project = createProject(u"fresh-clone"_qs, u"Fresh Clone"_qs);
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    ProjectListModel &model = welcome->projects().model();
    const QModelIndex row = model.indexOfId(project.id);
    QCOMPARE(row.data(ProjectListModel::ButtonLabelRole).toString(), u"Clone"_qs);

    QTest::mouseClick(welcome->list().viewport(), Qt::LeftButton, {},
                      buttonRect(*welcome, row).center());
    QCOMPARE(row.data(ProjectListModel::ButtonLabelRole).toString(), u"Opening…"_qs);
    for (int i = 0; i < model.rowCount(); ++i)
        QVERIFY(!model.index(i).data(ProjectListModel::ButtonEnabledRole).toBool());
    // A second open while one runs is ignored.
    welcome->projects().open(model.projects().first());

    QTRY_VERIFY_WITH_TIMEOUT(!welcome->projects().openingSlug(), 20000);
    QCOMPARE(welcome->effects, QStringList({u"open demo/fresh-clone"_qs, u"close welcome"_qs}));
    const QString clone = m_clones->path() + u"/demo/fresh-clone"_qs;
    QVERIFY(QFileInfo(clone + u"/.git"_qs).isDir());
    QVERIFY(QFileInfo::exists(clone + u"/slatebox.yaml"_qs));
    QCOMPARE(row.data(ProjectListModel::ButtonLabelRole).toString(), u"Open"_qs);
    QVERIFY(row.data(ProjectListModel::ButtonEnabledRole).toBool());
}

void tst_WelcomeWindow::cloneFailureShowsMessageAndCanRetry()
{
    const CreatedProject project = createProject(u"blocked-clone"_qs, u"Blocked Clone"_qs);
    // A non-empty folder without slatebox.yaml: not a clone, and git refuses to clone into it.
    const QString clone = ProjectRef{project.org, project.slug}.localURL();
    QDir().mkpath(clone);
    QFile junk(clone + u"/notes.txt"_qs);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.close();

    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    const QModelIndex row = welcome->projects().model().indexOfId(project.id);
    welcome->list().setCurrentIndex(row);
    welcome->list().setFocus();
    // git may refuse the folder before the clone even suspends: wait for the outcome only.
    QTest::keyClick(&welcome->list(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(welcome->projects().errorMessage(), 20000);
    QVERIFY(!welcome->projects().openingSlug());

    auto *error = welcome->child<QLabel>(u"welcome-error"_qs);
    QVERIFY(error->isVisible());
    QVERIFY(!error->text().isEmpty());
    QVERIFY(error->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // git's message, with the clone's path in it, is longer than the bar's two lines: it ends in
    // "…" rather than being cut through a line, and is whole in the tooltip and accessible name.
    const QString whole = *welcome->projects().errorMessage();
    QCOMPARE(error->accessibleName(), whole);
    QTRY_VERIFY(error->text().endsWith(u'…'));
    QCOMPARE(error->toolTip(), whole);
    QTRY_VERIFY(error->height() >= 2 * error->fontMetrics().lineSpacing());
    QVERIFY(welcome->effects.isEmpty());
    QCOMPARE(row.data(ProjectListModel::ButtonLabelRole).toString(), u"Clone"_qs);
    Screenshots::save(welcome->window.get(), u"welcome-error"_qs);

    QVERIFY(QFile::remove(clone + u"/notes.txt"_qs));
    QTest::keyClick(&welcome->list(), Qt::Key_Return);
    QVERIFY(!welcome->projects().errorMessage());
    QTRY_COMPARE_WITH_TIMEOUT(
        welcome->effects, QStringList({u"open demo/blocked-clone"_qs, u"close welcome"_qs}), 20000);
    QVERIFY(!welcome->projects().openingSlug());
    QVERIFY(!error->isVisible());
}

// A remote that takes the connection and then says nothing: the clone ends once the read timeout
// (shortened here) passes, with git's message in the bar, and leaves no folder behind.
void tst_WelcomeWindow::stalledCloneShowsTheRemoteStoppedAnswering()
{
    QTcpServer stalled;
    QVERIFY(stalled.listen(QHostAddress::LocalHost));
    // Held open, unanswered, until the server goes at the end of the test.
    connect(&stalled, &QTcpServer::newConnection, &stalled, [&stalled] {
        while (stalled.nextPendingConnection()) {
        }
    });
    GitSocketStream::setTimeoutsForTesting(300ms, 300ms);
    const auto restore =
        qScopeGuard([] { GitSocketStream::setTimeoutsForTesting(std::nullopt, std::nullopt); });
    CreatedProject project;
    project.id = u"stalled"_qs;
    project.org = u"demo"_qs;
    project.slug = u"stalled-remote"_qs;
    project.type = u"series"_qs;
    project.title = u"Stalled Remote"_qs;
    project.cloneUrl = u"http://127.0.0.1:"_qs + QString::number(stalled.serverPort()) +
                       u"/git/demo/stalled-remote.git"_qs;

    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    welcome->projects().open(project);
    QTRY_VERIFY_WITH_TIMEOUT(welcome->projects().errorMessage(), 5000);
    const QString message = *welcome->projects().errorMessage();
    QVERIFY2(message.endsWith(u": The remote stopped answering"_qs), qPrintable(message));
    QVERIFY(!welcome->projects().openingSlug());
    auto *error = welcome->child<QLabel>(u"welcome-error"_qs);
    QVERIFY(error->isVisible());
    QCOMPARE(error->accessibleName(), message);
    QVERIFY(welcome->effects.isEmpty());
    QVERIFY(!QFileInfo::exists(ProjectRef{project.org, project.slug}.localURL()));
}

void tst_WelcomeWindow::invalidSlugIsNeitherClonedNorOpened()
{
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    CreatedProject broken;
    broken.id = u"broken"_qs;
    broken.org = u"demo"_qs;
    broken.slug = u".."_qs;
    broken.title = u"Broken"_qs;
    broken.cloneUrl = m_server.baseUrl().toString() + u"git/demo/x.git"_qs;
    welcome->projects().open(broken);

    QVERIFY(!welcome->projects().openingSlug());
    QCOMPARE(welcome->projects().errorMessage(),
             std::optional(ProjectRef{broken.org, broken.slug}.validationError()));
    QVERIFY(!welcome->projects().errorMessage()->isEmpty());
    QCOMPARE(welcome->child<QLabel>(u"welcome-error"_qs)->text(),
             *welcome->projects().errorMessage());
    QVERIFY(welcome->effects.isEmpty());
    QVERIFY(QDir(m_clones->path()).isEmpty());
}

void tst_WelcomeWindow::deleteAsksWithProjectTexts()
{
    const CreatedProject project = createProject(u"ask-first"_qs, u"Ask First"_qs);
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    welcome->list().setCurrentIndex(welcome->projects().model().indexOfId(project.id));

    // The context menu offers Open, a divider and the delete.
    QMenu *menu = welcome->window->findChild<ProjectPickerView *>()->makeContextMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 3);
    QCOMPARE(menu->actions().at(0)->text(), u"Open"_qs);
    QVERIFY(menu->actions().at(1)->isSeparator());
    QCOMPARE(menu->actions().at(2)->text(), u"Delete Project…"_qs);
    delete menu;

    welcome->list().setFocus();
    QTest::keyClick(&welcome->list(), Qt::Key_Delete);
    QCOMPARE(welcome->projects().pendingDelete(), std::optional(project));
    auto *box = welcome->child<QMessageBox>(u"delete-project-confirmation"_qs);
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->text(), u"Delete “Ask First”?"_qs);
    QCOMPARE(box->informativeText(),
             u"This deletes demo/ask-first from Slatebox, moves your local copy to the Trash, "
             "and closes its window."_qs);
    QCOMPARE(box->buttonRole(box->findChild<QPushButton *>(u"delete-project-confirm"_qs)),
             QMessageBox::DestructiveRole);
    QCOMPARE(box->findChild<QPushButton *>(u"delete-project-confirm"_qs)->text(),
             u"Delete Project"_qs);
    QCOMPARE(box->findChild<QPushButton *>(u"delete-project-cancel"_qs)->text(), u"Cancel"_qs);

    // Escape dismisses like Cancel: nothing is deleted.
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY(!welcome->projects().pendingDelete());
    QVERIFY(serviceHas(project));
    QVERIFY(welcome->effects.isEmpty());
}

void tst_WelcomeWindow::deleteWithNoSelectionDoesNothing()
{
    createProject(u"unselected"_qs, u"Unselected"_qs);
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    welcome->list().clearSelection();
    welcome->list().setFocus();
    QTest::keyClick(&welcome->list(), Qt::Key_Delete);
    QVERIFY(!welcome->projects().pendingDelete());
    QVERIFY(!welcome->child<QMessageBox>(u"delete-project-confirmation"_qs));
    QVERIFY(!welcome->window->findChild<ProjectPickerView *>()->makeContextMenu());
}

void tst_WelcomeWindow::deleteRefusedByServiceTouchesNothingLocal()
{
    const CreatedProject project = createProject(u"refused"_qs, u"Refused"_qs);
    const ProjectRef ref{project.org, project.slug};
    fakeClone(ref);
    const QString chats = ChatStore::chatFile(ref.org, ref.slug);
    QVERIFY(QDir().mkpath(QFileInfo(chats).absolutePath()));
    QFile(chats).open(QIODevice::WriteOnly);
    QStringList trashed;
    Trash::setCurrent(std::make_shared<RecordingTrash>(trashed, [] { return QString(); }));

    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    // Gone on the service behind the window's back: its delete is answered 404.
    QCoro::waitFor(SlateboxAPI::current().deleteProject(project.org, project.slug));
    welcome->projects().remove(project);
    QTRY_VERIFY_WITH_TIMEOUT(welcome->projects().errorMessage(), 10000);

    QVERIFY(welcome->child(u"welcome-error"_qs)->isVisible());
    QVERIFY(QFileInfo::exists(ref.localURL() + u"/slatebox.yaml"_qs));
    QVERIFY(QFileInfo::exists(chats));
    QVERIFY(trashed.isEmpty());
    QVERIFY(welcome->effects.isEmpty());
}

void tst_WelcomeWindow::deleteRunsServiceThenWindowThenTrashThenChats()
{
    const CreatedProject project = createProject(u"doomed"_qs, u"Doomed"_qs);
    const ProjectRef ref{project.org, project.slug};
    fakeClone(ref);
    const QString chats = ChatStore::chatFile(ref.org, ref.slug);
    QVERIFY(QDir().mkpath(QFileInfo(chats).absolutePath()));
    QFile(chats).open(QIODevice::WriteOnly);
    const QString repository = m_server.dataDir() + u"/git/demo/doomed.git"_qs;
    QVERIFY(QFileInfo(repository).isDir());

    // Each effect notes what had happened by then.
    const auto state = [&]() -> QString {
        return u" service:"_qs + (QFileInfo::exists(repository) ? u"kept"_qs : u"gone"_qs) +
               u" clone:"_qs + (QFileInfo::exists(ref.localURL()) ? u"kept"_qs : u"gone"_qs) +
               u" chats:"_qs + (QFileInfo::exists(chats) ? u"kept"_qs : u"gone"_qs);
    };
    // The window and the Trash note into one list, in the order they are asked.
    QStringList effects;
    Trash::setCurrent(std::make_shared<RecordingTrash>(effects, state));
    auto welcome = makeWelcome([&] {
        effects.append(u"close "_qs + refText(ref) + state());
        return QString();
    });
    QVERIFY(show(*welcome));
    welcome->list().setCurrentIndex(welcome->projects().model().indexOfId(project.id));
    welcome->projects().requestDeleteOfSelection();
    auto *box = welcome->child<QMessageBox>(u"delete-project-confirmation"_qs);
    QVERIFY(box);
    box->findChild<QPushButton *>(u"delete-project-confirm"_qs)->click();
    QVERIFY(!welcome->projects().pendingDelete());

    // The window closes first, writing what it holds into the clone and the chats file; then
    // both go, so nothing it wrote outlives the project.
    QTRY_COMPARE_WITH_TIMEOUT(welcome->effects.size(), 1, 10000);
    QCOMPARE(effects, QStringList({u"close demo/doomed service:gone clone:kept chats:kept"_qs,
                                   u"trash "_qs + ref.localURL() +
                                       u" service:gone clone:kept chats:kept"_qs}));
    QVERIFY(!QFileInfo::exists(chats));
    // Then the list is fetched again, without the project.
    QTRY_VERIFY_WITH_TIMEOUT(!welcome->projects().model().indexOfId(project.id).isValid(), 10000);
    QVERIFY(!welcome->projects().errorMessage());
}

void tst_WelcomeWindow::newProjectSheetFollowsAppState()
{
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    QTest::mouseClick(welcome->child<QPushButton>(u"new-project"_qs), Qt::LeftButton);
    QVERIFY(welcome->appState.showNewProject());
    auto *sheet = welcome->window->findChild<NewProjectSheet *>();
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QVERIFY(sheet->isModal() || sheet->windowModality() != Qt::NonModal);

    // Cancelled: the request ends and no window opens.
    sheet->reject();
    QVERIFY(!welcome->appState.showNewProject());
    QVERIFY(welcome->effects.isEmpty());

    // Signing out while the sheet is up closes it.
    QTest::mouseClick(welcome->child<QPushButton>(u"new-project"_qs), Qt::LeftButton);
    QTRY_VERIFY(welcome->window->findChild<NewProjectSheet *>());
    welcome->account->signOut();
    QVERIFY(!welcome->appState.showNewProject());
    QTRY_VERIFY(!welcome->window->findChild<NewProjectSheet *>());
    QVERIFY(welcome->child(u"sign-in"_qs)->isVisible());
}

// Cancel while the sheet reads "Creating…": the project is made on the service all the same, so
// it opens as if the sheet had finished rather than exist where the user never sees it.
void tst_WelcomeWindow::cancelWhileCreatingStillOpensTheProject()
{
    auto welcome = makeWelcome();
    QVERIFY(show(*welcome));
    QTest::mouseClick(welcome->child<QPushButton>(u"new-project"_qs), Qt::LeftButton);
    QPointer<NewProjectSheet> sheet = welcome->window->findChild<NewProjectSheet *>();
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->findChild<QComboBox *>(u"org-picker"_qs)->count() > 0);
    QTest::keyClicks(sheet->findChild<QLineEdit *>(u"project-title"_qs), u"Late Tide"_qs);
    auto *create = sheet->findChild<QPushButton *>(u"new-project-create"_qs);
    QTest::mouseClick(create, Qt::LeftButton);
    QCOMPARE(create->text(), u"Creating…"_qs);
    QTest::mouseClick(sheet->findChild<QPushButton *>(u"new-project-cancel"_qs), Qt::LeftButton);
    QVERIFY(!welcome->appState.showNewProject());
    QVERIFY(welcome->effects.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(welcome->effects.size(), 2, 30000);
    QCOMPARE(welcome->effects, QStringList({u"open demo/late-tide"_qs, u"close welcome"_qs}));
    QVERIFY((ProjectRef{u"demo"_qs, u"late-tide"_qs}.isCloned()));
    QTRY_VERIFY(sheet.isNull());
}

QTEST_MAIN(tst_WelcomeWindow)
#include "tst_WelcomeWindow.moc"
