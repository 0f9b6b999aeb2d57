// The project window placeholder against the reference service: a cloned project loads into
// its title and sidebar; a bad ref or a missing clone shows why; closing writes unsaved text
// into the clone.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include "core/app/AppState.h"
#include "core/app/UpdaterModel.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/service/AccountSession.h"
#include "core/session/ProjectSession.h"
#include "support/ServerProcess.h"
#include "ui/app/AppCommands.h"
#include "ui/app/AppWindows.h"
#include "ui/app/ProjectWindow.h"
#include "ui/support/Screenshots.h"
#include "ui/support/ServiceProject.h"

namespace {

const QString token = u"alice-token-1"_qs;

class NoWindows final : public AppWindows {
public:
    void openProjectWindow(const ProjectRef &) override {}
    void closeProjectWindow(const ProjectRef &) override {}
    void showWelcomeWindow() override {}
    void closeWelcomeWindow() override {}
};

QStringList topLevelTitles(const QTreeWidget &tree)
{
    QStringList titles;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        titles.append(tree.topLevelItem(i)->text(0));
    return titles;
}

} // namespace

class tst_ProjectWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void showsTitleAndSidebar();
    void refusesInvalidRefOrMissingClone_data();
    void refusesInvalidRefOrMissingClone();
    void closingWritesUnsavedText();

private:
    // Opens a window on `ref` and waits for its load to end.
    std::unique_ptr<ProjectWindow> openAndWait(const ProjectRef &ref);

    ServerProcess m_server;
    NoWindows m_windows;
    AccountSession *m_account = nullptr;
    AppState *m_appState = nullptr;
    AppCommands *m_commands = nullptr;
    ProjectRef m_harbour;
};

void tst_ProjectWindow::initTestCase()
{
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token}),
             qPrintable(m_server.errorString()));
    qputenv("SLATEBOX_API_BASE_URL", m_server.baseUrl().toString().toUtf8());
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    KeychainStore::saveDeviceToken(token);
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));

    m_account = new AccountSession([](const QUrl &) {}, this);
    m_appState = new AppState(this);
    m_commands = new AppCommands(*m_account, *m_appState, UpdaterModel::shared(), m_windows, this);
    m_harbour = ServiceProject::createAndClone(u"alice"_qs, u"harbour"_qs);
    QVERIFY(m_harbour.isValid());
}

void tst_ProjectWindow::cleanupTestCase()
{
    m_server.stop();
}

std::unique_ptr<ProjectWindow> tst_ProjectWindow::openAndWait(const ProjectRef &ref)
{
    auto window = std::make_unique<ProjectWindow>(ref, *m_commands);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy finished(window.get(), &ProjectWindow::loadFinished);
    window->show();
    if (window->isLoading())
        finished.wait(10000);
    return window;
}

void tst_ProjectWindow::showsTitleAndSidebar()
{
    auto window = std::make_unique<ProjectWindow>(m_harbour, *m_commands);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // The loading state comes first and says what is being opened.
    auto *status = window->findChild<QLabel *>(u"project-status"_qs);
    QVERIFY(status);
    QVERIFY(window->isLoading());
    QCOMPARE(status->text(), u"Opening alice/harbour…"_qs);

    QSignalSpy finished(window.get(), &ProjectWindow::loadFinished);
    QVERIFY(finished.wait(10000));
    QVERIFY(window->session());
    QCOMPARE(window->windowTitle(), u"Harbour Lights"_qs);
    QCOMPARE(window->size(), QSize(1280, 800));

    auto *sidebar = window->findChild<QTreeWidget *>(u"file-sidebar"_qs);
    QVERIFY(sidebar && sidebar->isVisible());
    QStringList sectionTitles;
    for (const SidebarSection &section : window->session()->sections())
        sectionTitles.append(section.title);
    QVERIFY(!sectionTitles.isEmpty());
    QCOMPARE(topLevelTitles(*sidebar), sectionTitles);
    QVERIFY(!sidebar->findItems(u"script.fountain"_qs, Qt::MatchRecursive).isEmpty());
    QVERIFY(window->menuBar()->actions().size() >= 4);

    Screenshots::save(window.get(), u"project-window"_qs);
}

void tst_ProjectWindow::refusesInvalidRefOrMissingClone_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<bool>("invalid");

    QTest::newRow("dot-dot slug") << u"alice"_qs << u".."_qs << true;
    QTest::newRow("slash in org") << u"al/ice"_qs << u"harbour"_qs << true;
    QTest::newRow("not cloned") << u"alice"_qs << u"nowhere"_qs << false;
}

void tst_ProjectWindow::refusesInvalidRefOrMissingClone()
{
    QFETCH(QString, org);
    QFETCH(QString, slug);
    QFETCH(bool, invalid);
    const ProjectRef ref{org, slug};
    auto window = openAndWait(ref);
    QVERIFY(!window->isLoading());
    QVERIFY(!window->session());
    auto *status = window->findChild<QLabel *>(u"project-status"_qs);
    QVERIFY(status && status->isVisible());
    if (invalid)
        QCOMPARE(status->text(), ref.validationError());
    else
        QVERIFY2(status->text().contains(u"slatebox.yaml"_qs), qPrintable(status->text()));
    if (QTest::currentDataTag() == QByteArray("not cloned"))
        Screenshots::save(window.get(), u"project-window-error"_qs);
}

void tst_ProjectWindow::closingWritesUnsavedText()
{
    auto window = openAndWait(m_harbour);
    ProjectSession *session = window->session();
    QVERIFY(session);
    QVERIFY(session->activeTab());
    const QString path = *session->activeTab();
    session->updateContents(path, u"INT. QUAY - NIGHT\n"_qs);
    QVERIFY(window->close());

    QFile file(m_harbour.localURL() + u'/' + path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("INT. QUAY - NIGHT\n"));
}

QTEST_MAIN(tst_ProjectWindow)
#include "tst_ProjectWindow.moc"
