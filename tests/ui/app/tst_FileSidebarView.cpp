// The file sidebar on a real session of a project made on the reference service: sections and
// groups, dirty marks that follow one path without resetting the model, the active row, opening
// by click and by keyboard, the shipped lock, the Delete key's question, unsaved edits reaching
// the Trash, and a refused delete shown to the user.
#include <memory>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "core/app/FileRowRules.h"
#include "core/base/ProjectError.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/Trash.h"
#include "core/session/ProjectLoader.h"
#include "core/session/ProjectSession.h"
#include "support/ServerProcess.h"
#include "ui/app/FileSidebarModel.h"
#include "ui/app/FileSidebarView.h"
#include "ui/support/Screenshots.h"
#include "ui/support/ServiceProject.h"

namespace {

// The token the local server is started with for user alice. The same token is saved as the device
// token, so the session's calls are signed in as alice.
const QString token = u"alice-token-1"_qs;
const QString characterFolder = u"characters/mara-quinn"_qs;
// A file inside the character folder. Tests edit, open and delete it.
const QString characterBio = u"characters/mara-quinn/bio.md"_qs;
const QString pilotFolder = u"deliverables/s1e01"_qs;
// A file inside the pilot deliverable folder. It is used to show that a file is treated apart from
// its group row.
const QString pilotScript = u"deliverables/s1e01/script.fountain"_qs;

// A Trash that always throws, so the failure path of a delete can be driven without touching the
// disk.
class RefusingTrash final : public Trash {
public:
    void moveToTrash(const QString &) override
    {
        throw ProjectError(u"The Trash refused the item."_qs);
    }
};

// A Trash that keeps what each item held when it was moved there, path by path below it.
class TextKeepingTrash final : public Trash {
public:
    // Reads the file before removing it. The stored text is what was on disk at the moment of the
    // move, not what the session holds in memory.
    void moveToTrash(const QString &absolutePath) override
    {
        QFile file(absolutePath);
        // Throwing here makes a delete of a path that cannot be opened fail, the same way
        // RefusingTrash does.
        if (!file.open(QIODevice::ReadOnly))
            throw ProjectError(u"The Trash got no file."_qs);
        // Keyed by the absolute path, so a test can look a file up by its full location on disk.
        m_texts.insert(absolutePath, QString::fromUtf8(file.readAll()));
        file.close();
        // The file really leaves the disk, so QFile::exists afterwards shows whether the move
        // happened.
        file.remove();
    }
    QHash<QString, QString> texts() const { return m_texts; }

private:
    QHash<QString, QString> m_texts;
};

// Pixels of the row's leading icon area within a small distance of `colour`.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour)
{
    int near = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            near += std::abs(pixel.red() - colour.red()) <= 24 &&
                            std::abs(pixel.green() - colour.green()) <= 24 &&
                            std::abs(pixel.blue() - colour.blue()) <= 24
                        ? 1
                        : 0;
        }
    }
    return near;
}

// Reads one role of the row found for a path. A path with no row gives an invalid index and so a
// null QVariant, which toBool reads as false.
QVariant roleOf(const FileSidebarModel &model, const QString &path, int role)
{
    return model.indexOfPath(path).data(role);
}

} // namespace

class tst_FileSidebarView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void showsEverySectionExpandedWithItsGroups();
    void dirtyFileMarksItsRowAndEveryGroupWithoutReset();
    void sectionsChangeResetsButKeepsFoldedSections();
    void clickAndReturnOpenFilesAndCuts();
    void assistiveToolChoosingARowOpensIt();
    void activeRowFollowsTheActiveTab();
    void shippedDeliverableShowsTheLockOnItsGroupOnly();
    void contextMenuOpensEveryFileOfAFolder();
    void refusedDeleteIsShownInAWindowModalBox_data();
    void refusedDeleteIsShownInAWindowModalBox();
    void deleteKeyAsksFirst();
    void deletedDirtyFileReachesTheTrashWithItsLatestText_data();
    void deletedDirtyFileReachesTheTrashWithItsLatestText();
    void fileRowsShowTheirFileTypeGlyph_data();
    void fileRowsShowTheirFileTypeGlyph();
    void screenshots();

private:
    // Replaces the session and view with ones of a new project of their own, for a test that
    // really deletes.
    void showNewProject(const QString &slug);
    // The Delete key's question, once it is up.
    QMessageBox *deleteConfirmation() const;
    ProjectSession &session() const { return *m_session; }
    FileSidebarModel &model() const { return m_view->sidebarModel(); }
    void marksShipped();

    ServerProcess m_server;
    ProjectRef m_harbour;
    std::unique_ptr<ProjectSession> m_session;
    std::unique_ptr<FileSidebarView> m_view;
};

// Starts the local server and signs in as alice. It creates the harbour project once for the whole
// run, and tests that do not delete anything share it.
void tst_FileSidebarView::initTestCase()
{
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + token}),
             qPrintable(m_server.errorString()));
    // The environment variable points the service calls at the local server's address.
    qputenv("SLATEBOX_API_BASE_URL", m_server.baseUrl().toString().toUtf8());
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    m_harbour = ServiceProject::createAndClone(u"alice"_qs, u"harbour"_qs);
    QVERIFY(m_harbour.isValid());
}

// Each test gets a new session loaded from the same clone of harbour, and a shown view on it.
// Folding, tabs and edits therefore do not carry over between tests.
void tst_FileSidebarView::init()
{
    m_session.reset(ProjectLoader::load(m_harbour.localURL(), m_harbour.org, m_harbour.slug));
    m_view = std::make_unique<FileSidebarView>(session());
    m_view->resize(280, 560);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void tst_FileSidebarView::cleanup()
{
    // The view is dropped first, since it was built on the session.
    m_view.reset();
    m_session.reset();
    // Puts the default Trash back after tests that swapped it.
    Trash::setCurrent(nullptr);
}

void tst_FileSidebarView::cleanupTestCase()
{
    m_server.stop();
}

// Each deleting test gets its own project, so files removed from disk never reach the shared
// harbour clone.
void tst_FileSidebarView::showNewProject(const QString &slug)
{
    const ProjectRef ref = ServiceProject::createAndClone(u"alice"_qs, slug);
    QVERIFY(ref.isValid());
    // The old view goes before its session is replaced.
    m_view.reset();
    m_session.reset(ProjectLoader::load(ref.localURL(), ref.org, ref.slug));
    m_view = std::make_unique<FileSidebarView>(session());
    m_view->resize(280, 560);
    m_view->show();
    m_view->activateWindow();
    // The view must be the active window so that key clicks and focus checks reach it.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

QMessageBox *tst_FileSidebarView::deleteConfirmation() const
{
    auto *box = m_view->findChild<QMessageBox *>(u"file-sidebar-delete-confirmation"_qs);
    // Gives null if the box is missing or never becomes visible within qWaitFor's time limit.
    return box && QTest::qWaitFor([box] { return box->isVisible(); }) ? box : nullptr;
}

void tst_FileSidebarView::marksShipped()
{
    // Appends a shipped status to the manifest's text in the session. The isShipped check right
    // after fails here if the line does not attach to the pilot folder.
    const QString manifest = session().files().index().value(u"slatebox.yaml"_qs).contents;
    session().updateContents(u"slatebox.yaml"_qs, manifest + u"    status: shipped\n"_qs);
    QVERIFY(session().isShipped(pilotFolder));
}

void tst_FileSidebarView::showsEverySectionExpandedWithItsGroups()
{
    QCOMPARE(m_view->objectName(), u"file-sidebar"_qs);
    QStringList titles;
    // Only the top-level rows are read, which are the sections. Each one must be expanded when the
    // view opens.
    for (int row = 0; row < model().rowCount(); ++row) {
        const QModelIndex section = model().index(row, 0);
        titles.append(section.data().toString());
        QVERIFY2(m_view->isExpanded(section), qPrintable(section.data().toString()));
    }
    QCOMPARE(titles, (QStringList{u"Project"_qs, u"Bible"_qs, u"Characters"_qs, u"Locations"_qs,
                                  u"Deliverables"_qs, u"Rules"_qs, u"Skills"_qs}));

    // A character is a group row with its files below, folded until the user unfolds it.
    const QModelIndex character = model().indexOfPath(characterFolder);
    QVERIFY(character.isValid());
    QCOMPARE(character.parent(), model().indexOfSection(u"characters"_qs));
    QVERIFY(character.data(FileSidebarModel::IsGroupRole).toBool());
    QVERIFY(!character.data(FileSidebarModel::OpensOnClickRole).toBool());
    QVERIFY(!m_view->isExpanded(character));
    // The three rows are the character's files, appearance.yaml, bio.md and voice.yaml.
    QCOMPARE(model().rowCount(character), 3);

    // The pilot's group carries its ordinal prefix apart from its name.
    const QModelIndex pilot = model().indexOfPath(pilotFolder);
    QCOMPARE(pilot.data(FileSidebarModel::LabelPrefixRole).toString(), u"S1E1:"_qs);
    QCOMPARE(pilot.data(FileSidebarModel::NameRole).toString(), u"Pilot"_qs);
    // The accessible text joins the prefix and the name with a space, so a screen reader hears the
    // whole label.
    QCOMPARE(pilot.data(Qt::AccessibleTextRole).toString(), u"S1E1: Pilot"_qs);
    QVERIFY(pilot.data(FileSidebarModel::OpensOnClickRole).toBool());
}

void tst_FileSidebarView::dirtyFileMarksItsRowAndEveryGroupWithoutReset()
{
    // The tester checks model consistency as each signal arrives, and reports a break as a test
    // failure.
    QAbstractItemModelTester tester(&model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model(), &QAbstractItemModel::dataChanged);

    // Two edits of the same path, to show that repeated changes keep updating rows and never reset
    // the model.
    session().updateContents(characterBio, u"# Mara\n"_qs);
    session().updateContents(characterBio, u"# Mara Quinn\n"_qs);

    QCOMPARE(resets.count(), 0);
    // At least one change signal per edit.
    QVERIFY(changes.count() >= 2);
    QVERIFY(roleOf(model(), characterBio, FileSidebarModel::ModifiedRole).toBool());
    QVERIFY(roleOf(model(), characterFolder, FileSidebarModel::ModifiedRole).toBool());
    QCOMPARE(roleOf(model(), characterBio, Qt::AccessibleTextRole).toString(),
             u"bio.md, modified"_qs);
    QCOMPARE(roleOf(model(), characterFolder, Qt::AccessibleTextRole).toString(),
             u"Mara Quinn, modified"_qs);
    // The group's row itself was re-told, so its badge is painted without a reset.
    const QModelIndex folder = model().indexOfPath(characterFolder);
    bool folderChanged = false;
    // The first argument of dataChanged is the top-left index. A match shows the group row itself
    // was signalled, not just its child.
    for (const QList<QVariant> &change : std::as_const(changes))
        folderChanged |= change.at(0).toModelIndex() == folder;
    QVERIFY(folderChanged);

    // The marking stops at the changed file's own row and its group. A sibling file, another group
    // and the section row stay clean.
    QVERIFY(!roleOf(model(), u"characters/mara-quinn/voice.yaml"_qs, FileSidebarModel::ModifiedRole)
                 .toBool());
    QVERIFY(!roleOf(model(), pilotFolder, FileSidebarModel::ModifiedRole).toBool());
    QVERIFY(
        !model().indexOfSection(u"characters"_qs).data(FileSidebarModel::ModifiedRole).toBool());
}

void tst_FileSidebarView::sectionsChangeResetsButKeepsFoldedSections()
{
    QAbstractItemModelTester tester(&model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    const QModelIndex bible = model().indexOfSection(u"bible"_qs);
    // Folds one section and unfolds a group, to show which kind of state survives the reset.
    m_view->collapse(bible);
    m_view->expand(model().indexOfPath(characterFolder));
    // Only the folded section is recorded. The expanded character group is not.
    QCOMPARE(m_view->collapsedSections(), QSet<QString>{u"bible"_qs});

    // Adding a file changes the sections, and that is the one case here that resets the model.
    session().insertIntoSidebar(ProjectFile(u"bible/world.md"_qs));

    QCOMPARE(resets.count(), 1);
    QVERIFY(model().indexOfPath(u"bible/world.md"_qs).isValid());
    QVERIFY(!m_view->isExpanded(model().indexOfSection(u"bible"_qs)));
    QVERIFY(m_view->isExpanded(model().indexOfSection(u"characters"_qs)));
    // The character group is open again after the reset, even though it is not listed among the
    // collapsed sections.
    QVERIFY(m_view->isExpanded(model().indexOfPath(characterFolder)));

    // Another view of the same session, as a new window would have, starts all expanded.
    FileSidebarView another(session());
    QVERIFY(another.collapsedSections().isEmpty());
    QVERIFY(another.isExpanded(another.sidebarModel().indexOfSection(u"bible"_qs)));
}

void tst_FileSidebarView::clickAndReturnOpenFilesAndCuts()
{
    // Starts with no tabs, so openTabs at the end lists only what this test opened, in order.
    session().closeAllTabs();
    m_view->expand(model().indexOfPath(characterFolder));
    m_view->expand(model().indexOfPath(pilotFolder));

    // A click anywhere on the row opens the file, not only on its text.
    const QRect bioRow = m_view->visualRect(model().indexOfPath(characterBio));
    // The click lands 4 px from the row's right edge, away from the label text.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                      QPoint(bioRow.right() - 4, bioRow.center().y()));
    QCOMPARE(session().activeTab(), characterBio);

    // A deliverable's folder opens its cut.
    const QRect pilotRow = m_view->visualRect(model().indexOfPath(pilotFolder));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, pilotRow.center());
    QCOMPARE(session().activeTab(), pilotFolder);

    // Return opens the current file; on a character folder it folds it instead of opening.
    m_view->setFocus();
    m_view->setCurrentIndex(model().indexOfPath(pilotScript));
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QCOMPARE(session().activeTab(), pilotScript);
    const QModelIndex character = model().indexOfPath(characterFolder);
    m_view->setCurrentIndex(character);
    // The character folder was expanded at the start, so Return folds it and leaves the open tab
    // alone.
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QCOMPARE(session().activeTab(), pilotScript);
    QVERIFY(!m_view->isExpanded(character));
    QCOMPARE(session().openTabs(), (QStringList{characterBio, pilotFolder, pilotScript}));

    // Arrow keys move the current row past the folded folder.
    const QModelIndex below = m_view->indexBelow(character);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(m_view->currentIndex(), below);
    QVERIFY(m_view->selectionModel()->selectedIndexes().isEmpty());
}

void tst_FileSidebarView::assistiveToolChoosingARowOpensIt()
{
    session().closeAllTabs();
    m_view->expand(model().indexOfPath(characterFolder));
    // Drives the tree through its accessibility interface, the way a screen reader would.
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(m_view.get());
    QVERIFY(tree);
    const auto choose = [tree](const QString &name) {
        for (int i = 0; i < tree->childCount(); ++i) {
            QAccessibleInterface *cell = tree->child(i);
            if (cell && cell->text(QAccessible::Name) == name) {
                QVERIFY(cell->actionInterface());
                // The toggle action on a cell counts as choosing that row.
                cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                return;
            }
        }
        QFAIL(qPrintable(u"no cell named "_qs + name));
    };

    choose(u"bio.md"_qs);
    QCOMPARE(session().activeTab(), characterBio);
    // The choice leaves no selection behind, so the same row can be chosen again.
    QVERIFY(m_view->selectionModel()->selectedIndexes().isEmpty());
    // The pilot cell is named by its prefix and name, as its accessible text gives them.
    choose(u"S1E1: Pilot"_qs);
    QCOMPARE(session().activeTab(), pilotFolder);
    // Choosing bio.md a second time still opens it, because the first choice left nothing
    // selected.
    choose(u"bio.md"_qs);
    QCOMPARE(session().activeTab(), characterBio);
}

void tst_FileSidebarView::activeRowFollowsTheActiveTab()
{
    // Moving the active mark between rows must not reset the model.
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    session().open(characterBio);
    QVERIFY(roleOf(model(), characterBio, FileSidebarModel::ActiveRole).toBool());
    session().open(pilotScript);
    QVERIFY(!roleOf(model(), characterBio, FileSidebarModel::ActiveRole).toBool());
    QVERIFY(roleOf(model(), pilotScript, FileSidebarModel::ActiveRole).toBool());
    // Only the open item is marked, not the groups around it.
    QVERIFY(!roleOf(model(), pilotFolder, FileSidebarModel::ActiveRole).toBool());
    session().closeAllTabs();
    QVERIFY(!roleOf(model(), pilotScript, FileSidebarModel::ActiveRole).toBool());
    QCOMPARE(resets.count(), 0);
}

void tst_FileSidebarView::shippedDeliverableShowsTheLockOnItsGroupOnly()
{
    QVERIFY(!roleOf(model(), pilotFolder, FileSidebarModel::ShippedLockRole).toBool());
    QSignalSpy changes(&model(), &QAbstractItemModel::dataChanged);
    marksShipped();
    // Marking the deliverable shipped emits dataChanged, not a reset.
    QVERIFY(!changes.isEmpty());
    QVERIFY(roleOf(model(), pilotFolder, FileSidebarModel::ShippedLockRole).toBool());
    QCOMPARE(roleOf(model(), pilotFolder, Qt::ToolTipRole).toString(),
             FileRowRules::shippedLockHelp());
    QVERIFY(!roleOf(model(), pilotScript, FileSidebarModel::ShippedLockRole).toBool());
    // A file inside the shipped group has no lock and no tooltip.
    QVERIFY(roleOf(model(), pilotScript, Qt::ToolTipRole).isNull());

    // Deleting inside a shipped deliverable is ignored by the session: nothing is shown.
    m_view->setFocus();
    m_view->setCurrentIndex(model().indexOfPath(pilotScript));
    // Delete on a file in a shipped deliverable leaves the file in place and raises no failure
    // box.
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    QVERIFY(model().indexOfPath(pilotScript).isValid());
    QVERIFY(!m_view->findChild<QMessageBox *>(u"file-sidebar-failure"_qs));
}

void tst_FileSidebarView::contextMenuOpensEveryFileOfAFolder()
{
    session().closeAllTabs();
    // A section row has no context menu, so createContextMenu gives null.
    QVERIFY(!m_view->createContextMenu(model().indexOfSection(u"characters"_qs)));
    std::unique_ptr<QMenu> menu(m_view->createContextMenu(model().indexOfPath(characterFolder)));
    QVERIFY(menu);
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries.append(action->isSeparator() ? u"-"_qs : action->text());
    QCOMPARE(entries,
             (QStringList{u"Show in File Manager"_qs, u"-"_qs, u"Open"_qs, u"-"_qs, u"Delete"_qs}));

    menu->findChild<QAction *>(u"file-sidebar-open"_qs)->trigger();
    // Opening the folder opens all three of its files as tabs, in the order listed.
    QCOMPARE(session().openTabs(),
             (QStringList{u"characters/mara-quinn/appearance.yaml"_qs, characterBio,
                          u"characters/mara-quinn/voice.yaml"_qs}));
}

void tst_FileSidebarView::refusedDeleteIsShownInAWindowModalBox_data()
{
    QTest::addColumn<QString>("how");
    // The rows cover all three ways to delete. Only the two keyboard ways ask first.
    QTest::newRow("context menu") << u"menu"_qs;
    QTest::newRow("Delete key") << u"delete"_qs;
    QTest::newRow("Ctrl+Backspace") << u"ctrl-backspace"_qs;
}

void tst_FileSidebarView::refusedDeleteIsShownInAWindowModalBox()
{
    QFETCH(QString, how);
    Trash::setCurrent(std::make_shared<RefusingTrash>());
    const QModelIndex bio = model().indexOfPath(characterBio);
    m_view->setFocus();
    m_view->setCurrentIndex(bio);
    // The menu's Delete goes straight to the Trash. The key paths have to accept the question with
    // Return before the Trash is reached.
    if (how == u"menu") {
        std::unique_ptr<QMenu> menu(m_view->createContextMenu(bio));
        menu->findChild<QAction *>(u"file-sidebar-delete"_qs)->trigger();
    } else {
        if (how == u"delete")
            QTest::keyClick(m_view.get(), Qt::Key_Delete);
        else
            QTest::keyClick(m_view.get(), Qt::Key_Backspace, Qt::ControlModifier);
        QMessageBox *confirmation = deleteConfirmation();
        QVERIFY(confirmation);
        QTest::keyClick(confirmation, Qt::Key_Return);
    }

    auto *box = m_view->findChild<QMessageBox *>(u"file-sidebar-failure"_qs);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // Window modal, so the box blocks only the sidebar's window.
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->text(), u"The Trash refused the item."_qs);
    // Nothing moved: the file is still listed and still on disk.
    QVERIFY(model().indexOfPath(characterBio).isValid());
    // The file stays on disk, because the refusing Trash threw before anything was removed.
    QVERIFY(QFile::exists(m_harbour.localURL() + u'/' + characterBio));
    box->close();
}

// A click leaves the focus on the sidebar, where Delete only asks: the file stays until the
// user agrees, and Escape keeps it.
void tst_FileSidebarView::deleteKeyAsksFirst()
{
    showNewProject(u"asks-first"_qs);
    auto trash = std::make_shared<TextKeepingTrash>();
    Trash::setCurrent(trash);
    // The full path that the Trash receives and that the disk checks use.
    const QString onDisk = session().localURL().value() + u'/' + characterBio;
    m_view->expand(model().indexOfPath(characterFolder));
    const QRect bioRow = m_view->visualRect(model().indexOfPath(characterBio));
    // A real click, so the test also shows that clicking a row leaves keyboard focus on the
    // sidebar.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, bioRow.center());
    QCOMPARE(QApplication::focusWidget(), m_view.get());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QMessageBox *box = deleteConfirmation();
    QVERIFY(box);
    QCOMPARE(box->text(), u"Move “bio.md” to the Trash?"_qs);
    // Plain text, so the file name in the question is shown exactly as written and never read as
    // markup.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->defaultButton()->text(), u"Move to Trash"_qs);
    // Escape maps to the cancel button, so dismissing the box keeps the file.
    QCOMPARE(box->escapeButton(), box->findChild<QPushButton *>(u"file-sidebar-delete-cancel"_qs));
    QVERIFY(QFile::exists(onDisk));
    QVERIFY(model().indexOfPath(characterBio).isValid());
    Screenshots::save(box, u"file-sidebar-delete-confirmation"_qs);

    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY(!m_view->findChild<QMessageBox *>(u"file-sidebar-delete-confirmation"_qs));
    QVERIFY(QFile::exists(onDisk));
    QVERIFY(model().indexOfPath(characterBio).isValid());
    // Cancelling never reaches the Trash.
    QVERIFY(trash->texts().isEmpty());

    m_view->setFocus();
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    box = deleteConfirmation();
    QVERIFY(box);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!QFile::exists(onDisk));
    QVERIFY(!model().indexOfPath(characterBio).isValid());
    // Accepting sends exactly one item to the Trash, under its absolute path.
    QCOMPARE(trash->texts().keys(), QStringList{onDisk});
}

void tst_FileSidebarView::deletedDirtyFileReachesTheTrashWithItsLatestText_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("context menu") << false;
    QTest::newRow("Delete key") << true;
}

// Unsaved edits go to the Trash with their file, whichever way it is deleted.
void tst_FileSidebarView::deletedDirtyFileReachesTheTrashWithItsLatestText()
{
    QFETCH(bool, byKey);
    // A separate project for each row, since each row deletes the same file.
    showNewProject(byKey ? u"latest-by-key"_qs : u"latest-by-menu"_qs);
    auto trash = std::make_shared<TextKeepingTrash>();
    Trash::setCurrent(trash);
    const QString onDisk = session().localURL().value() + u'/' + characterBio;
    // The edit exists only in the session and is not saved to disk.
    session().updateContents(characterBio, u"# Mara Quinn\n\nKeeps the lighthouse.\n"_qs);

    const QModelIndex bio = model().indexOfPath(characterBio);
    if (byKey) {
        m_view->setFocus();
        m_view->setCurrentIndex(bio);
        QTest::keyClick(m_view.get(), Qt::Key_Delete);
        QMessageBox *box = deleteConfirmation();
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        std::unique_ptr<QMenu> menu(m_view->createContextMenu(bio));
        menu->findChild<QAction *>(u"file-sidebar-delete"_qs)->trigger();
        // The menu's Delete does not ask.
        QVERIFY(!m_view->findChild<QMessageBox *>(u"file-sidebar-delete-confirmation"_qs));
    }

    // This Trash reads the file from disk, so getting the edited text shows the unsaved edit
    // reached the disk before the move.
    QCOMPARE(trash->texts().value(onDisk), u"# Mara Quinn\n\nKeeps the lighthouse.\n"_qs);
    QVERIFY(!model().indexOfPath(characterBio).isValid());
    // The deleted path is no longer counted as dirty.
    QVERIFY(!session().files().dirtyPaths().contains(characterBio));
}

void tst_FileSidebarView::fileRowsShowTheirFileTypeGlyph_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QColor>("tint"); // in the light palette
    // Each row pairs a path with the symbol name its row reports and the tint its icon is drawn
    // in.
    QTest::newRow("screenplay") << pilotScript << u"text.justify.left"_qs
                                << QColor(0x58, 0x56, 0xd6);
    QTest::newRow("yaml") << u"characters/mara-quinn/voice.yaml"_qs << u"list.bullet.indent"_qs
                          << QColor(0xe0, 0x82, 0x00);
    QTest::newRow("markdown") << characterBio << u"doc.richtext"_qs << QColor(0x00, 0x7a, 0xff);
    QTest::newRow("deliverable without files")
        << u"deliverables/s1e02"_qs << u"film"_qs << QColor(0xaf, 0x52, 0xde);
}

void tst_FileSidebarView::fileRowsShowTheirFileTypeGlyph()
{
    QFETCH(QString, path);
    QFETCH(QString, symbol);
    QFETCH(QColor, tint);
    // Adds an empty deliverable folder for the last data row. It is added in every row, so the
    // sidebar is the same whichever row runs.
    session().insertIntoSidebar(ProjectFile(u"deliverables/s1e02"_qs));
    // Expands everything, so every data row's path has a visible row.
    m_view->expandAll();
    const QModelIndex row = model().indexOfPath(path);
    QVERIFY(row.isValid());
    QCOMPARE(row.data(FileSidebarModel::FileTypeSymbolRole).toString(), symbol);
    // A group keeps its folder.
    QVERIFY(model().indexOfPath(pilotFolder).data(FileSidebarModel::FileTypeSymbolRole).isNull());

    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    m_view->scrollTo(row);
    const QImage shown = m_view->viewport()->grab().toImage();
    const QRect rect = m_view->visualRect(row);
    // Only the leading 32 px of the row are sampled, which is where the icon sits.
    const QRect icon(rect.left(), rect.top(), 32, rect.height());
    // At least 6 pixels near the tint are required, and the message reports the count found.
    QVERIFY2(pixelsNear(shown, icon, tint) >= 6,
             qPrintable(u"%1 pixels of the tint"_qs.arg(pixelsNear(shown, icon, tint))));
}

void tst_FileSidebarView::screenshots()
{
    // Builds a sidebar showing a lock, a dirty file, an open tab and an empty deliverable before
    // the screenshot.
    marksShipped();
    session().insertIntoSidebar(ProjectFile(u"deliverables/s1e02"_qs));
    m_view->expand(model().indexOfPath(characterFolder));
    m_view->expand(model().indexOfPath(pilotFolder));
    session().updateContents(characterBio, u"# Mara\n"_qs);
    session().open(u"characters/mara-quinn/voice.yaml"_qs);
    m_view->activateWindow();
    const QStringList paths = Screenshots::save(m_view.get(), u"file-sidebar"_qs);
    // The test expects exactly two image paths back from one save.
    QCOMPARE(paths.size(), 2);
}

QTEST_MAIN(tst_FileSidebarView)
#include "tst_FileSidebarView.moc"
