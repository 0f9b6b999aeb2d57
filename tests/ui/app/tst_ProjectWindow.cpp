// The project window against the reference service: a cloned project loads into three columns
// (sidebar, editor, agent); the agent pane keeps one shared, clamped width and follows the
// session's agentVisible; a bad ref or a missing clone shows "Can’t open"; Ctrl+S commits and
// pushes; closing writes unsaved text into the clone.
#include <functional>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include "core/agent/AgentConversation.h"
#include "core/app/AppState.h"
#include "core/app/UpdaterModel.h"
#include "core/git/GitTasks.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/MemorySettingsStore.h"
#include "core/platform/SettingsStore.h"
#include "core/service/AccountSession.h"
#include "core/session/ProjectOpener.h"
#include "core/session/ProjectSession.h"
#include "support/RevealRecorder.h"
#include "support/ServerProcess.h"
#include "support/ServiceRequest.h"
#include "ui/agent/AgentPaneView.h"
#include "ui/app/AppCommands.h"
#include "ui/app/AppWindows.h"
#include "ui/app/FileSidebarModel.h"
#include "ui/app/FileSidebarView.h"
#include "ui/app/ProjectLoadErrorView.h"
#include "ui/app/ProjectWindow.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/app/SlateboxApp.h"
#include "ui/cut/ShotCard.h"
#include "ui/editor/CodeTextView.h"
#include "ui/editor/EditorPaneView.h"
#include "ui/editor/EditorTab.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/editor/GutterFragment.h"
#include "ui/editor/ImageFileView.h"
#include "ui/editor/LineNumberGutterView.h"
#include "ui/editor/MarkdownPreview.h"
#include "ui/editor/ShippedBanner.h"
#include "ui/editor/SourceEditor.h"
#include "ui/editor/SourceFindBar.h"
#include "ui/editor/ViewModeSwitcher.h"
#include "ui/support/NoWindows.h"
#include "ui/support/Screenshots.h"
#include "ui/support/ServiceProject.h"
#include "ui/widgets/FindCommands.h"
#include "ui/widgets/PlainLabel.h"

namespace {

const QString token = u"alice-token-1"_qs;

QVariant storedAgentWidth()
{
    return SettingsStore::current()->value(u"agentPaneWidth"_qs);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the service holds now: a fresh clone of the project's origin into `folder`.
QString cloneOriginInto(const QString &clone, const QString &folder)
{
    QProcess git;
    git.start(u"git"_qs, {u"-C"_qs, clone, u"remote"_qs, u"get-url"_qs, u"origin"_qs});
    if (!git.waitForFinished(10000) || git.exitCode() != 0)
        return {};
    const QString url = QString::fromUtf8(git.readAllStandardOutput()).trimmed();
    QCoro::waitFor(GitTasks::clone(url, folder));
    return folder;
}

// A copy of `from` (its files, one level of subfolders) at `to`.
bool copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

bool gitIn(const QString &clone, const QStringList &arguments)
{
    QProcess git;
    git.start(u"git"_qs, QStringList{u"-C"_qs, clone} + arguments);
    return git.waitForFinished(10000) && git.exitCode() == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small key frame for the bible: a dusk gradient over a dark quay.
QByteArray keyFramePng()
{
    QImage image(480, 270, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0, QColor(0x2B, 0x3A, 0x67));
    sky.setColorAt(0.7, QColor(0xE0, 0x8E, 0x5A));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(0, 200, 480, 70), QColor(0x1B, 0x1F, 0x2A));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Marks the clone's first deliverable as shipped in its manifest.
bool shipFirstDeliverable(const QString &clone)
{
    const QString manifestPath = clone + u"/slatebox.yaml"_qs;
    QString manifest = QString::fromUtf8(fileBytes(manifestPath));
    const qsizetype kind = manifest.indexOf(u"\n    kind: "_qs);
    if (kind < 0)
        return false;
    manifest.insert(manifest.indexOf(u'\n', kind + 1) + 1, u"    status: shipped\n"_qs);
    return writeFile(manifestPath, manifest.toUtf8());
}

} // namespace

class tst_ProjectWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void showsThreeColumns();
    void agentPaneStartsAtStoredWidth_data();
    void agentPaneStartsAtStoredWidth();
    void agentToggleHidesAndRestoresPane();
    void sectionsStartExpandedInEachWindow();
    void refusesInvalidRefOrMissingClone_data();
    void refusesInvalidRefOrMissingClone();
    void uncommittedWorkOpensMarked();
    void opensThroughTheCoreOpener();
    void closingWritesUnsavedText();
    void killedTypingComesBackWithABanner();
    void discardPutsBackTheClonesText();
    void entriesThatNoLongerFitAreOfferedNotApplied();
    void saveCommitsAndCloseKeepsEdits();
    void screenshotsOfEachContent();
    void tabAndF6FollowTheColumns();

private:
    // Opens a window on `ref` and waits for its load to end.
    std::unique_ptr<ProjectWindowRoot> openAndWait(const ProjectRef &ref);
    // Types into an existing file and a new one, leaves a moment for the journal, and ends the
    // window as a kill would: the clone as it was, the journal as it was written. Then opens
    // the project again. Returns the reopened window; `typed` gets the two paths.
    // `meanwhile` runs between the kill and the reopen.
    std::unique_ptr<ProjectWindowRoot>
    typeKillAndReopen(const ProjectRef &ref, QStringList &typed,
                      const std::function<void()> &meanwhile = {});

    ServerProcess m_server;
    NoWindows m_windows;
    AccountSession *m_account = nullptr;
    AppState *m_appState = nullptr;
    AppCommands *m_commands = nullptr;
    ProjectRef m_harbour;
};

void tst_ProjectWindow::initTestCase()
{
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token, u"--test-hooks"_qs}),
             qPrintable(m_server.errorString()));
    qputenv("SLATEBOX_API_BASE_URL", m_server.baseUrl().toString().toUtf8());
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));

    m_account = new AccountSession([](const QUrl &) {}, this);
    m_appState = new AppState(this);
    m_commands = new AppCommands(*m_account, *m_appState, UpdaterModel::shared(), m_windows, this);
    m_harbour = ServiceProject::createAndClone(u"alice"_qs, u"harbour"_qs);
    QVERIFY(m_harbour.isValid());
}

void tst_ProjectWindow::init()
{
    // Each test starts from settings of its own: no stored pane width.
    SettingsStore::setCurrent(std::make_shared<MemorySettingsStore>());
}

void tst_ProjectWindow::cleanupTestCase()
{
    SettingsStore::setCurrent(nullptr);
    m_server.stop();
}

std::unique_ptr<ProjectWindowRoot> tst_ProjectWindow::openAndWait(const ProjectRef &ref)
{
    auto window = std::make_unique<ProjectWindowRoot>(ref, *m_commands);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy finished(window.get(), &ProjectWindowRoot::loadFinished);
    window->show();
    if (window->isLoading())
        finished.wait(10000);
    return window;
}

void tst_ProjectWindow::showsThreeColumns()
{
    auto window = std::make_unique<ProjectWindowRoot>(m_harbour, *m_commands);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // The loading state comes first and says what is being opened.
    auto *progress = window->findChild<QProgressBar *>(u"project-loading"_qs);
    QVERIFY(progress && progress->isVisible());
    QVERIFY(window->isLoading());
    QCOMPARE(progress->accessibleName(), u"Opening alice/harbour…"_qs);

    QSignalSpy finished(window.get(), &ProjectWindowRoot::loadFinished);
    QVERIFY(finished.wait(10000));
    QVERIFY(window->session());
    QVERIFY(!progress->isVisible());
    QCOMPARE(window->windowTitle(), u"Harbour Lights"_qs);
    QCOMPARE(window->size(), QSize(1280, 800));
    QVERIFY(window->menuBar()->actions().size() >= 4);
    auto *subtitle = window->findChild<QWidget *>(u"project-subtitle"_qs);
    QVERIFY(subtitle && subtitle->isVisible());
    QCOMPARE(subtitle->property("text").toString(), u"alice/harbour"_qs);

    // Left to right: sidebar | editor | agent, at their preferred widths.
    auto *sidebar = window->findChild<FileSidebarView *>(u"file-sidebar"_qs);
    auto *editor = window->findChild<EditorPaneView *>(u"editor-pane"_qs);
    auto *agent = window->findChild<AgentPaneView *>(u"agent-pane"_qs);
    QVERIFY(sidebar && editor && agent);
    for (QWidget *column : {static_cast<QWidget *>(sidebar), static_cast<QWidget *>(editor),
                            static_cast<QWidget *>(agent)})
        QVERIFY2(column->isVisible(), qPrintable(column->objectName()));
    const auto left = [&](QWidget *w) { return w->mapTo(window.get(), QPoint()).x(); };
    QVERIFY(left(sidebar) < left(editor));
    QVERIFY(left(editor) < left(agent));
    QCOMPARE(sidebar->width(), 240);
    QCOMPARE(agent->width(), 336);
    QVERIFY(editor->width() >= 380);
    QCOMPARE(sidebar->minimumWidth(), 200);
    QCOMPARE(sidebar->maximumWidth(), 360);
    QCOMPARE(agent->minimumWidth(), 280);
    QCOMPARE(agent->maximumWidth(), 520);

    QCOMPARE(sidebar->sidebarModel().rowCount(), int(window->session()->sections().size()));
    QVERIFY(sidebar->sidebarModel().indexOfPath(*window->session()->activeTab()).isValid());

    Screenshots::save(window.get(), u"project-window"_qs);
}

void tst_ProjectWindow::agentPaneStartsAtStoredWidth_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("nothing stored") << QVariant() << 336;
    QTest::newRow("too narrow") << QVariant(100) << 280;
    QTest::newRow("too wide") << QVariant(900) << 520;
    QTest::newRow("within") << QVariant(410) << 410;
}

void tst_ProjectWindow::agentPaneStartsAtStoredWidth()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    if (stored.isValid())
        SettingsStore::current()->setValue(u"agentPaneWidth"_qs, stored);
    auto window = openAndWait(m_harbour);
    auto *agent = window->findChild<AgentPaneView *>(u"agent-pane"_qs);
    QVERIFY(agent && agent->isVisible());
    QCOMPARE(agent->width(), expected);

    // Dragging the divider is written back for every window.
    auto *detail = window->findChild<QSplitter *>(u"project-detail"_qs);
    QVERIFY(detail);
    const int total = detail->sizes().at(0) + detail->sizes().at(1);
    detail->setSizes({total - 450, 450});
    QCOMPARE(agent->width(), 450);
    QCOMPARE(storedAgentWidth().toInt(), 450);
}

void tst_ProjectWindow::agentToggleHidesAndRestoresPane()
{
    auto window = openAndWait(m_harbour);
    ProjectSession *session = window->session();
    QVERIFY(session && session->agentPane().agentVisible());
    auto *toggle = window->findChild<QToolButton *>(u"agent-toggle"_qs);
    auto *agent = window->findChild<AgentPaneView *>(u"agent-pane"_qs);
    auto *editor = window->findChild<EditorPaneView *>(u"editor-pane"_qs);
    auto *detail = window->findChild<QSplitter *>(u"project-detail"_qs);
    QVERIFY(toggle && agent && editor && detail);
    QCOMPARE(toggle->text(), u"Agent"_qs);
    QCOMPARE(toggle->accessibleName(), u"Agent"_qs);
    QCOMPARE(toggle->toolTip(), u"Hide agent pane"_qs);
    QVERIFY(toggle->isChecked());

    // Hidden: the editor takes the whole detail column.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!session->agentPane().agentVisible());
    QVERIFY(!agent->isVisible());
    QVERIFY(!toggle->isChecked());
    QCOMPARE(toggle->toolTip(), u"Show agent pane"_qs);
    QTRY_COMPARE(editor->width(), detail->width());

    // Another window stored a width meanwhile: showing the pane again starts from it, clamped.
    SettingsStore::current()->setValue(u"agentPaneWidth"_qs, 900);
    session->agentPane().setAgentVisible(true); // as the "Show Agent" menu command does
    QVERIFY(agent->isVisible());
    QVERIFY(toggle->isChecked());
    QCOMPARE(toggle->toolTip(), u"Hide agent pane"_qs);
    QTRY_COMPARE(agent->width(), 520);
    QCOMPARE(storedAgentWidth().toInt(), 520);
}

void tst_ProjectWindow::sectionsStartExpandedInEachWindow()
{
    const auto firstSection = [](ProjectWindowRoot &window) {
        auto *sidebar = window.findChild<FileSidebarView *>(u"file-sidebar"_qs);
        return std::pair{sidebar, sidebar ? sidebar->model()->index(0, 0) : QModelIndex()};
    };
    auto first = openAndWait(m_harbour);
    auto [sidebar, section] = firstSection(*first);
    QVERIFY(sidebar && section.isValid());
    sidebar->collapse(section);
    QVERIFY(!sidebar->collapsedSections().isEmpty());
    QVERIFY(first->close());
    first.reset();

    auto second = openAndWait(m_harbour);
    auto [again, sectionAgain] = firstSection(*second);
    QVERIFY(again && sectionAgain.isValid());
    QVERIFY(again->isExpanded(sectionAgain));
    QVERIFY(again->collapsedSections().isEmpty());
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
    QVERIFY(!window->projectWindow());
    auto *error = window->findChild<ProjectLoadErrorView *>(u"project-load-error"_qs);
    QVERIFY(error && error->isVisible());
    QCOMPARE(error->title(), u"Can’t open "_qs + org + u'/' + slug);
    if (invalid)
        QCOMPARE(error->description(), ref.validationError());
    else
        QVERIFY2(error->description().contains(u"slatebox.yaml"_qs),
                 qPrintable(error->description()));
    QVERIFY(!window->findChild<QProgressBar *>(u"project-loading"_qs)->isVisible());
    if (QTest::currentDataTag() == QByteArray("not cloned"))
        Screenshots::save(window.get(), u"project-window-error"_qs);
}

// Work in the clone that HEAD lacks (an autosave never committed, another program's edit) is
// what the next save commits: the window opens with it marked in the sidebar, the tab and the
// gutter.
void tst_ProjectWindow::uncommittedWorkOpensMarked()
{
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, u"tideline"_qs);
    QVERIFY(ref.isValid());
    const QString bible = u"bible/overview.md"_qs;
    const QString onDisk = ref.localURL() + u'/' + bible;
    QVERIFY(writeFile(onDisk, fileBytes(onDisk) + "\nThe tide turns at noon.\n"));

    auto window = openAndWait(ref);
    ProjectSession *session = window->session();
    QVERIFY(session);
    QCOMPARE(session->files().dirtyPaths(), QSet<QString>{bible});
    auto *sidebar = window->findChild<FileSidebarView *>(u"file-sidebar"_qs);
    QVERIFY(
        sidebar->sidebarModel().indexOfPath(bible).data(FileSidebarModel::ModifiedRole).toBool());
    session->open(bible);
    EditorPaneView *pane = window->projectWindow()->editorPane();
    QVERIFY(pane->tabStrip()->tabFor(bible)->isDirty());
    auto *editor = pane->content()->findChild<SourceEditor *>();
    QVERIFY(editor);
    QTRY_VERIFY(!editor->gutter()->isDiffPending() && !editor->gutter()->diff().marks.isEmpty());
}

// The window opens a clone through the opener the core tests and the crash runs drive: every
// step of it, in its order, with the first step's effect seen from here too.
void tst_ProjectWindow::opensThroughTheCoreOpener()
{
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, u"lockstep"_qs);
    QVERIFY(ref.isValid());
    const QString lock = ref.localURL() + u"/.git/index.lock"_qs;
    QVERIFY(writeFile(lock, {}));

    auto window = openAndWait(ref);
    QVERIFY(window->session());
    const QList<ProjectOpener::Step> expected(ProjectOpener::steps.cbegin(),
                                              ProjectOpener::steps.cend());
    QCOMPARE(window->openingSteps().size(), expected.size());
    QVERIFY(window->openingSteps() == expected);
    QVERIFY(!QFile::exists(lock));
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

    QCOMPARE(fileBytes(m_harbour.localURL() + u'/' + path), QByteArray("INT. QUAY - NIGHT\n"));
}

std::unique_ptr<ProjectWindowRoot>
tst_ProjectWindow::typeKillAndReopen(const ProjectRef &ref, QStringList &typed,
                                     const std::function<void()> &meanwhile)
{
    // The test's home outlives it: what an earlier run kept aside goes first.
    const QString journal = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            u"/Slatebox/Recovery/"_qs + ref.org + u'/' + ref.slug;
    QDir(journal).removeRecursively();
    auto window = openAndWait(ref);
    ProjectSession *session = window->session();
    if (!session || !session->activeTab())
        return nullptr;
    const QString script = *session->activeTab();
    const QString draft = u"bible/draft.md"_qs;
    typed = {script, draft};
    session->updateContents(script, session->files().index().value(script).contents + u"QUAY\n"_qs);
    const ProjectFile file(draft, std::nullopt, QString());
    session->files().insertFile(file);
    session->insertIntoSidebar(file);
    session->updateContents(draft, u"# Draft\n"_qs);
    // Typed well over a second before the "kill".
    QTest::qWait(1200);

    const QString kept = QDir::tempPath() + u"/journal-at-kill-"_qs + ref.slug;
    copyFolder(journal, kept);
    window.reset(); // writes the clone: put back below, as a kill leaves it
    if (!gitIn(ref.localURL(), {u"checkout"_qs, u"--"_qs, u"."_qs}) ||
        !gitIn(ref.localURL(), {u"clean"_qs, u"-fdq"_qs}))
        return nullptr;
    QDir(journal).removeRecursively();
    copyFolder(kept, journal);
    QDir(kept).removeRecursively();
    if (meanwhile)
        meanwhile();
    return openAndWait(ref);
}

void tst_ProjectWindow::killedTypingComesBackWithABanner()
{
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, u"recovered"_qs);
    QVERIFY(ref.isValid());
    QStringList typed;
    auto window = typeKillAndReopen(ref, typed);
    QVERIFY(window && window->session());
    ProjectSession *session = window->session();
    const QString &script = typed[0];
    const QString &draft = typed[1];

    // Back as unsaved edits: the texts, the dirty marks, the sidebar's "M".
    QVERIFY(session->files().index().value(script).contents.endsWith(u"QUAY\n"_qs));
    QCOMPARE(session->files().index().value(draft).contents, u"# Draft\n"_qs);
    QCOMPARE(session->files().dirtyPaths(), QSet<QString>(typed.cbegin(), typed.cend()));
    auto *sidebar = window->findChild<FileSidebarView *>(u"file-sidebar"_qs);
    QVERIFY(sidebar);
    for (const QString &path : typed) {
        const QModelIndex row = sidebar->sidebarModel().indexOfPath(path);
        QVERIFY2(row.isValid(), qPrintable(path));
        QVERIFY(row.data(FileSidebarModel::ModifiedRole).toBool());
    }
    // Nothing reached the clone.
    QVERIFY(!fileBytes(ref.localURL() + u'/' + script).endsWith("QUAY\n"));
    QVERIFY(!QFileInfo::exists(ref.localURL() + u'/' + draft));

    auto *banner = window->findChild<QWidget *>(u"recovery-banner"_qs);
    QVERIFY(banner && banner->isVisible());
    auto *message = banner->findChild<PlainLabel *>(u"recovery-message"_qs);
    QVERIFY(message);
    QVERIFY2(message->text().startsWith(u"Recovered unsaved changes to 2 files from "_qs),
             qPrintable(message->text()));
    QVERIFY(message->text().endsWith(u'.'));
    Screenshots::save(window.get(), u"project-window-recovered"_qs);
}

void tst_ProjectWindow::discardPutsBackTheClonesText()
{
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, u"discarded"_qs);
    QVERIFY(ref.isValid());
    QStringList typed;
    auto window = typeKillAndReopen(ref, typed);
    QVERIFY(window && window->session());
    ProjectSession *session = window->session();
    const QString &script = typed[0];
    const QString &draft = typed[1];
    auto *discard = window->findChild<QPushButton *>(u"recovery-discard"_qs);
    QVERIFY(discard && discard->isVisible());

    QTest::mouseClick(discard, Qt::LeftButton);
    QCOMPARE(session->files().index().value(script).contents,
             QString::fromUtf8(fileBytes(ref.localURL() + u'/' + script)));
    QVERIFY(!session->files().index().contains(draft));
    QVERIFY(session->files().dirtyPaths().isEmpty());
    QVERIFY(!window->findChild<QWidget *>(u"recovery-banner"_qs)->isVisible());

    // Nothing comes back on the next open.
    window.reset();
    window = openAndWait(ref);
    QVERIFY(window->session());
    QVERIFY(window->session()->files().dirtyPaths().isEmpty());
    QVERIFY(!window->findChild<QWidget *>(u"recovery-banner"_qs)->isVisible());
}

void tst_ProjectWindow::entriesThatNoLongerFitAreOfferedNotApplied()
{
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, u"kept"_qs);
    QVERIFY(ref.isValid());
    QStringList typed;
    QString scriptOnDisk;
    // Another program changes the script while the app is not running.
    auto window = typeKillAndReopen(ref, typed, [&] {
        scriptOnDisk = ref.localURL() + u'/' + typed[0];
        writeFile(scriptOnDisk, "INT. ELSEWHERE - DAY\n");
    });
    QVERIFY(window && window->session());
    ProjectSession *session = window->session();
    QCOMPARE(session->files().index().value(typed[0]).contents, u"INT. ELSEWHERE - DAY\n"_qs);
    QCOMPARE(session->files().index().value(typed[1]).contents, u"# Draft\n"_qs);

    auto *message = window->findChild<PlainLabel *>(u"recovery-message"_qs);
    QVERIFY(message && message->isVisible());
    QVERIFY2(message->text().startsWith(u"Recovered unsaved changes to 1 file from "_qs),
             qPrintable(message->text()));
    QVERIFY2(message->text().endsWith(
                 u" 1 earlier unsaved version was not applied: its file changed since."_qs),
             qPrintable(message->text()));
    auto *showKept = window->findChild<QPushButton *>(u"recovery-show-kept"_qs);
    QVERIFY(showKept && showKept->isVisible());
    Screenshots::save(window->findChild<QWidget *>(u"recovery-banner"_qs),
                      u"recovery-banner-kept"_qs);

    // The kept text is a file of its own to look at; the clone's file stays as it is.
    const RevealRecorder fileManager;
    QTest::mouseClick(showKept, Qt::LeftButton);
    QCOMPARE(fileManager.revealed().size(), 1);
    QFile keptFile(fileManager.revealed().constFirst());
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QVERIFY(keptFile.readAll().endsWith("QUAY\n"));
    QCOMPARE(fileBytes(scriptOnDisk), QByteArray("INT. ELSEWHERE - DAY\n"));
}

// The whole editing loop in the real window: typing marks the gutter, Ctrl+S commits to the
// service and clears the marks, an agent edit replaces the open text under the caret, and edits
// left at close are on disk.
void tst_ProjectWindow::saveCommitsAndCloseKeepsEdits()
{
    // The real application object, so the window is the focused one the menu commands act on.
    auto app = std::make_unique<SlateboxApp>();
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, u"lighthouse"_qs);
    QVERIFY(ref.isValid());
    app->openProjectWindow(ref);
    ProjectWindowRoot *window = app->projectWindow(ref);
    QVERIFY(window);
    QSignalSpy finished(window, &ProjectWindowRoot::loadFinished);
    QVERIFY(!window->isLoading() || finished.wait(10000));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    ProjectSession *session = window->session();
    QVERIFY(session && session->activeTab());
    QCOMPARE(app->focusedSession(), session);
    const QString path = *session->activeTab();
    auto *editor = window->findChild<SourceEditor *>();
    QVERIFY(editor);
    QTRY_VERIFY(editor->gutter()->isBaselineKnown() && !editor->gutter()->isDiffPending());
    const auto marked = [editor] {
        for (const GutterFragment &fragment : editor->gutter()->visibleFragments()) {
            if (fragment.mark || fragment.deletionAbove || fragment.deletionBelow)
                return true;
        }
        return false;
    };
    QVERIFY(!marked());

    // Typed as a person would, at the top of the file.
    CodeTextView *text = editor->textView();
    text->setFocus();
    text->moveCursor(QTextCursor::Start);
    QTest::keyClicks(text, u"Dawn. "_qs);
    QVERIFY(session->files().dirtyPaths().contains(path));
    QTRY_VERIFY(marked());
    const QString typed = session->files().index().value(path).contents;
    QVERIFY(typed.startsWith(u"Dawn. "_qs));

    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(
        !session->saver().isSaving() && session->files().dirtyPaths().isEmpty(), 15000);
    QTRY_VERIFY(!marked());
    QTemporaryDir fresh;
    QVERIFY(fresh.isValid());
    const QString served = cloneOriginInto(ref.localURL(), fresh.path() + u"/served"_qs);
    QVERIFY(!served.isEmpty());
    QCOMPARE(fileBytes(served + u'/' + path), typed.toUtf8());

    // An agent edit of the open file: the text is replaced, the caret stays where it was.
    QTextCursor caret = text->textCursor();
    caret.setPosition(3);
    text->setTextCursor(caret);
    const QString edited = u"Dusk. "_qs + typed.mid(6) + u"The end.\n"_qs;
    const QJsonObject editEvent{
        {u"edit"_qs, QJsonObject{{u"path"_qs, path}, {u"contents"_qs, edited}}}};
    const QJsonArray steps{QJsonObject{{u"event"_qs, editEvent}},
                           QJsonObject{{u"event"_qs, QJsonObject{{u"delta"_qs, u"Done."_qs}}}},
                           QJsonObject{{u"event"_qs, QJsonObject{{u"done"_qs, true}}}}};
    QNetworkAccessManager network;
    ServiceRequest::send(network, m_server.baseUrl(), token, "POST", u"/v1/test/agent-turn"_qs,
                         {{u"steps"_qs, steps}});
    session->agentPane().setAgentMode(AgentMode::Agent);
    session->agentPane().activeConversation()->setComposer(u"End it at dusk"_qs);
    session->sendComposer();
    QTRY_VERIFY_WITH_TIMEOUT(!session->agentPane().agentBusy() && editor->text() == edited, 15000);
    QCOMPARE(text->toPlainText(), edited);
    QCOMPARE(text->textCursor().position(), 3);
    QCOMPARE(session->openTabs(), QStringList{path});

    // Edits left unsaved at close reach the clone on disk, not the service.
    QTest::keyClicks(text, u"Gulls. "_qs);
    const QString unsaved = session->files().index().value(path).contents;
    QVERIFY(unsaved.contains(u"Gulls. "_qs));
    QSignalSpy closed(window, &ProjectWindowRoot::closed);
    QVERIFY(window->close());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(fileBytes(ref.localURL() + u'/' + path), unsaved.toUtf8());
}

// The window as a user sees it with each kind of content: markdown with changes in its gutter,
// the find bar, the preview, YAML, an image, and a shipped file under its banner.
void tst_ProjectWindow::screenshotsOfEachContent()
{
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, u"ferry"_qs);
    QVERIFY(ref.isValid());
    const QString keyFrame = u"bible/key-frame.png"_qs;
    QVERIFY(writeFile(ref.localURL() + u'/' + keyFrame, keyFramePng()));
    QVERIFY(shipFirstDeliverable(ref.localURL()));
    auto window = openAndWait(ref);
    ProjectSession *session = window->session();
    QVERIFY(session);
    EditorPaneView *pane = window->projectWindow()->editorPane();

    // One line modified, two added and one removed since the last commit.
    const QString bible = u"bible/overview.md"_qs;
    session->open(bible);
    QString text = session->files().index().value(bible).contents;
    text.replace(u"Quiet, salt-worn"_qs, u"Quiet and salt-worn"_qs);
    text.replace(u"## World\n"_qs, u"## World\n\nThe ferry runs twice a day.\n"_qs);
    text.remove(u"## Logline\n\n"_qs);
    session->updateContents(bible, text);
    auto *editor = pane->content()->findChild<SourceEditor *>();
    QVERIFY(editor);
    QTRY_VERIFY(!editor->gutter()->isDiffPending() && !editor->gutter()->diff().marks.isEmpty());
    Screenshots::save(window.get(), u"project-window-markdown"_qs);

    editor->performFindAction(FindCommands::ShowFindInterface);
    editor->findBar()->setQuery(u"harbour"_qs);
    QVERIFY(editor->findBar()->isVisible());
    // The view-mode switcher moves below the bar instead of covering its buttons.
    const auto rectIn = [&window](const QWidget *widget) {
        return QRect(widget->mapTo(window.get(), QPoint()), widget->size());
    };
    auto *switcher = pane->content()->findChild<ViewModeSwitcher *>(u"markdown-view-mode"_qs);
    QVERIFY(switcher);
    QTRY_VERIFY(!rectIn(switcher).intersects(rectIn(editor->findBar())));
    Screenshots::save(window.get(), u"project-window-find"_qs);

    pane->setPreviewed(bible, true);
    Screenshots::save(window.get(), u"project-window-preview"_qs);
    // The preview finds as the editor does, and its bar pushes the switcher down too.
    auto *preview = pane->content()->findChild<MarkdownPreview *>(u"markdown-preview"_qs);
    QVERIFY(preview);
    preview->performTextFinderAction(FindCommands::ShowFindInterface);
    preview->findBar()->setQuery(u"harbour"_qs);
    QVERIFY(preview->findBar()->isVisible());
    QVERIFY(preview->textCursor().selectedText().compare(u"harbour"_qs, Qt::CaseInsensitive) == 0);
    switcher = pane->content()->findChild<ViewModeSwitcher *>(u"markdown-view-mode"_qs);
    QVERIFY(switcher);
    QTRY_VERIFY(!rectIn(switcher).intersects(rectIn(preview->findBar())));
    Screenshots::save(window.get(), u"project-window-preview-find"_qs);

    session->open(u"characters/mara-quinn/appearance.yaml"_qs);
    Screenshots::save(window.get(), u"project-window-yaml"_qs);

    session->open(keyFrame);
    auto *viewer = pane->content()->findChild<ImageFileView *>(u"image-viewer"_qs);
    QVERIFY(viewer);
    QTRY_VERIFY(!viewer->image().isNull());
    Screenshots::save(window.get(), u"project-window-image"_qs);

    const QStringList paths = session->files().index().keys();
    const auto script = std::find_if(paths.cbegin(), paths.cend(), [](const QString &path) {
        return path.endsWith(u"/script.fountain"_qs);
    });
    QVERIFY(script != paths.cend());
    session->open(*script);
    auto *banner = pane->content()->findChild<ShippedBanner *>(u"shipped-banner"_qs);
    QVERIFY(banner);
    QTRY_VERIFY(banner->isVisible());
    Screenshots::save(window.get(), u"project-window-shipped"_qs);
}

// Tab goes through the window as it reads, also through a page made after the window (here a
// cut, whose cards come as its shots load); Shift+Tab goes back the same way. F6 and Shift+F6
// go from pane to pane, back to where the focus was in each, passing over a hidden one.
void tst_ProjectWindow::tabAndF6FollowTheColumns()
{
    auto window = openAndWait(m_harbour);
    ProjectSession *session = window->session();
    QVERIFY(session);
    ProjectWindow *content = window->projectWindow();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    const QStringList paths = session->files().index().keys();
    const auto shots = std::find_if(paths.cbegin(), paths.cend(), [](const QString &path) {
        return path.endsWith(u"/shots.yaml"_qs);
    });
    QVERIFY(shots != paths.cend());
    const QString deliverable = shots->section(u'/', 0, -2);
    QVERIFY(session->isCutTab(deliverable));
    session->open(deliverable);
    QCOMPARE(content->editorPane()->contentKind(), EditorContentKind::Cut);
    // A new page is shown on the next pass of the event loop.
    QTRY_VERIFY(content->editorPane()->content()->isVisible());
    QTRY_VERIFY(content->editorPane()->content()->findChild<ShotCard *>());

    auto *toolBar = window->findChild<QWidget *>(u"project-toolbar"_qs);
    auto *toggle = window->findChild<QToolButton *>(u"agent-toggle"_qs);
    QVERIFY(toolBar && toggle);
    const auto part = [&](const QWidget *widget) {
        const QList<std::pair<QWidget *, QString>> parts{
            {toolBar, u"toolbar"_qs},
            {content->sidebar(), u"sidebar"_qs},
            {content->editorPane()->tabStrip(), u"tabs"_qs},
            {content->editorPane(), u"editor"_qs},
            {content->agentPane(), u"agent"_qs}};
        for (const auto &[holder, name] : parts) {
            if (widget && (holder == widget || holder->isAncestorOf(widget)))
                return name;
        }
        return widget ? widget->objectName() : u"nothing"_qs;
    };
    // F6 from the sidebar: into the new cut (its page, not the tabs above it), the agent pane,
    // and round again.
    content->sidebar()->setFocus(Qt::OtherFocusReason);
    const auto press = [](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, modifiers);
        return QApplication::focusWidget();
    };
    QWidget *inCut = press(Qt::NoModifier);
    QCOMPARE(part(inCut), u"editor"_qs);
    QWidget *page = content->editorPane()->content();
    QVERIFY(inCut == page || page->isAncestorOf(inCut));
    QCOMPARE(part(press(Qt::NoModifier)), u"agent"_qs);
    QCOMPARE(press(Qt::NoModifier), content->sidebar());
    QCOMPARE(part(press(Qt::ShiftModifier)), u"agent"_qs);

    // Back in the editor, the focus lands where it was there.
    const QList<QWidget *> stops = content->tabStops();
    const auto later = std::find_if(stops.cbegin(), stops.cend(), [&](QWidget *stop) {
        return stop != inCut && page->isAncestorOf(stop);
    });
    QVERIFY(later != stops.cend());
    (*later)->setFocus(Qt::OtherFocusReason);
    QCOMPARE(part(press(Qt::NoModifier)), u"agent"_qs);
    QCOMPARE(press(Qt::ShiftModifier), *later);

    // The parts Tab (or Shift+Tab) passes through from the toolbar's button until it is back.
    const auto walk = [&](Qt::KeyboardModifiers modifiers) {
        toggle->setFocus(Qt::TabFocusReason);
        QStringList seen;
        for (int i = 0; i < 400; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            QWidget *focused = QApplication::focusWidget();
            if (focused == toggle)
                return seen.join(u' ');
            if (seen.isEmpty() || seen.last() != part(focused))
                seen << part(focused);
        }
        return (seen << u"(never back)"_qs).join(u' ');
    };
    QCOMPARE(walk(Qt::NoModifier), u"sidebar tabs editor agent"_qs);
    QCOMPARE(walk(Qt::ShiftModifier), u"agent editor tabs sidebar"_qs);

    // A hidden agent pane is passed over.
    session->agentPane().setAgentVisible(false);
    (*later)->setFocus(Qt::OtherFocusReason);
    QCOMPARE(press(Qt::NoModifier), content->sidebar());
    QCOMPARE(press(Qt::NoModifier), *later);
}

QTEST_MAIN(tst_ProjectWindow)
#include "tst_ProjectWindow.moc"
