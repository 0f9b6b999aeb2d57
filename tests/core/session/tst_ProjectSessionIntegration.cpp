/*
 * Runs ProjectSession against real git clones on disk. Before each test, init clears settings and
 * the data folder, then builds a bare remote and a clone of it holding a sample series project in
 * one pushed commit. Each test loads a session through ProjectLoader or ProjectOpener. It then
 * checks what the session reads, which files it marks dirty, how HEAD baselines are cached and
 * reset, and how deletes and reveals act on the clone and the home Trash. cleanup drops the
 * temporary folder and the Trash the session may have made, so no state carries over.
 */
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "SessionBaseline.h"
#include "SessionSections.h"
#include "core/base/ProjectError.h"
#include "core/session/ProjectLoader.h"
#include "core/session/ProjectOpener.h"
#include "core/session/ProjectSession.h"
#include "support/RevealRecorder.h"
#include "support/SampleProject.h"
#include "support/TempTree.h"

namespace {

// The manifest every clone starts with; its extra line marks the project's status as shipped.
const QByteArray manifest = SampleProject::harbourManifest("    status: shipped\n");

// Runs git in folder with a fixed identity and default branch, so commits need no user git config
// and the first branch is main. True only if git exits normally with code 0 within 30 seconds; a
// missing git binary or a timeout gives false.
bool git(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start("git", QStringList{"-c", "user.name=Test", "-c", "user.email=test@example.com",
                                     "-c", "init.defaultBranch=main"} +
                             arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The file's text as UTF-8, or an empty string when it cannot be opened, so a missing Trash copy
// fails the comparison instead of throwing.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Sessions over real clones: a bare remote, a clone of it with one pushed commit, and the
// user's Trash in the test's own XDG data folder. The clone lives below HOME so that the Trash
// used is the home one.
class TestProjectSessionIntegration : public QObject {
    Q_OBJECT

private slots:
    // The clones and the home Trash both live below HOME, so it is made once before any test.
    void initTestCase() { QVERIFY(QDir().mkpath(QDir::homePath())); }

    void init()
    {
        // Clears stored settings so nothing an earlier test saved reaches this one.
        QSettings().clear();
        // Without the data folder Qt's Trash lands in the working directory: every test
        // starts without it, so the session has to make it.
        QVERIFY(QDir(dataHome()).removeRecursively());
        // A random folder under HOME holds remote.git and the clone side by side, so a path like
        // ../blocker written from the clone lands here and is removed with it.
        m_dir = std::make_unique<QTemporaryDir>(QDir::homePath() + "/clones-XXXXXX");
        QVERIFY(m_dir->isValid());
        const QString remote = m_dir->filePath("remote.git");
        QVERIFY(git({"init", "--bare", remote}, m_dir->path()));
        QVERIFY(git({"clone", remote, "clone"}, m_dir->path()));
        m_root = m_dir->filePath("clone");
        // The sample tree: the manifest, one bible page, a character folder with a binary image
        // and two deliverable scripts; the tests below delete, reveal and compare exactly these
        // paths.
        const QList<std::pair<QString, QByteArray>> files{
            {"slatebox.yaml", manifest},
            {"bible/world.md", "The harbour.\n"},
            {"characters/mara-quinn/bio.md", "Mara.\n"},
            {"characters/mara-quinn/photos/portrait.png", "\x89PNG"},
            {"deliverables/s1e01/script.fountain", "INT. PIER\n"},
            {"deliverables/s1e02/script.fountain", "EXT. FERRY\n"},
        };
        for (const auto &[path, bytes] : files)
            QVERIFY(write(path, bytes));
        QVERIFY(git({"add", "-A"}, m_root));
        QVERIFY(git({"commit", "-m", "start"}, m_root));
        // Pushing gives the remote a main branch, so saves made later have a branch to push to.
        QVERIFY(git({"push", "origin", "HEAD:refs/heads/main"}, m_root));
    }

    void cleanup()
    {
        // Dropping the QTemporaryDir removes the remote and the clone; the Trash sits in the data
        // folder outside it and is removed on its own.
        m_dir.reset();
        QDir(trashFolder()).removeRecursively();
    }

    // A plain load takes title, subtitle and type from the manifest, opens the first script as the
    // only and active tab, and fills both the index and the loaded contents with the disk text.
    void loadingGivesASessionOfTheClone()
    {
        const auto session = load();
        QCOMPARE(session->localURL(), std::optional<QString>(m_root));
        QCOMPARE(session->title(), QStringLiteral("Harbour Lights"));
        QCOMPARE(session->windowSubtitle(), QStringLiteral("kestrel/harbour"));
        QCOMPARE(session->type(), ProjectType::Series);
        QCOMPARE(session->openTabs(), QStringList{"deliverables/s1e01/script.fountain"});
        QCOMPARE(session->activeTab(),
                 std::optional<QString>("deliverables/s1e01/script.fountain"));
        QCOMPARE(session->files().index().value("bible/world.md").contents,
                 QStringLiteral("The harbour.\n"));
        QCOMPARE(session->files().loadedContents().value("bible/world.md"),
                 QStringLiteral("The harbour.\n"));
        QCOMPARE(SessionSections::paths(*session, "deliverables"),
                 (QStringList{"deliverables/s1e01", "deliverables/s1e02"}));
        QCOMPARE(session->agentPane().conversations().size(), 1);

        // Without its manifest the folder is no longer a project: load throws ProjectError instead
        // of returning a session.
        QFile::remove(m_root + "/slatebox.yaml");
        QVERIFY_THROWS_EXCEPTION(ProjectError, ProjectLoader::load(m_root, "kestrel", "harbour"));
    }

    // The project window reads off the UI thread, where the manifest is parsed and what the
    // agent pane's first context estimate counts is counted: the session takes both over for
    // those very texts, and its figures are the ones of a plain load.
    void aReadProjectIsNotWorkedOutAgain()
    {
        // A rules file, so the counted texts include one under .slatebox as well as the manifest,
        // a bible page and the open script.
        QVERIFY(write(".slatebox/rules/tone.md", "Dry.\n"));
        LoadedProject project = [this] {
            // It runs git status, which a window does on a worker.
            const GitThreadCheck::AllowOnUiThread deliberately;
            return ProjectLoader::readAhead(m_root, "kestrel", "harbour");
        }();
        // The pointer is kept before the move so the session can be shown to hold this very parsed
        // manifest, not a second parse of the file.
        const std::shared_ptr<const ShowManifest> parsed = project.manifest;
        QVERIFY(parsed);
        const std::unique_ptr<ProjectSession> ahead(ProjectLoader::fromLoaded(std::move(project)));
        QCOMPARE(ahead->files().manifest(), parsed);
        // These four texts must already be counted; the character bio below must not be, so the
        // read-ahead counts only what the estimate uses.
        for (const QString path : {"slatebox.yaml", "bible/world.md", ".slatebox/rules/tone.md",
                                   "deliverables/s1e01/script.fountain"}) {
            QVERIFY2(
                ahead->contextFileCounts().isCounted(path, ahead->files().index()[path].contents),
                qPrintable(path));
        }
        QVERIFY(!ahead->contextFileCounts().isCounted(
            "characters/mara-quinn/bio.md",
            ahead->files().index()["characters/mara-quinn/bio.md"].contents));
        // A plain load must give an equal breakdown, equal contents and an equal manifest, so
        // reading ahead changes only where the work is done.
        const auto plain = load();
        QCOMPARE(ahead->contextBreakdown(), plain->contextBreakdown());
        QCOMPARE(ahead->files().loadedContents(), plain->files().loadedContents());
        QCOMPARE(*ahead->files().manifest(), *plain->files().manifest());
    }

    // What the clone holds apart from HEAD is what a save would commit: the project opens with
    // those files dirty. Git runs off this thread, as in a project window.
    void aCloneDifferingFromHeadOpensWithItsMarks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSet<QString>>("dirty");
        // Each row writes one file after the commit; the last writes HEAD's own bytes, which git
        // reports as unchanged, so nothing opens dirty.
        QTest::newRow("autosaved, never committed")
            << "bible/world.md" << QByteArray("The harbour at dusk.\n")
            << QSet<QString>{"bible/world.md"};
        QTest::newRow("new since HEAD")
            << "bible/tides.md" << QByteArray("High water.\n") << QSet<QString>{"bible/tides.md"};
        QTest::newRow("image replaced")
            << "characters/mara-quinn/photos/portrait.png" << QByteArray("\x89PNG2")
            << QSet<QString>{"characters/mara-quinn/photos/portrait.png"};
        QTest::newRow("rewritten with HEAD's text")
            << "bible/world.md" << QByteArray("The harbour.\n") << QSet<QString>();
    }

    void aCloneDifferingFromHeadOpensWithItsMarks()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QSet<QString>, dirty);
        QVERIFY(write(path, bytes));

        // open is a coroutine; waitFor runs the event loop until it yields the session, so its git
        // work finishes on other threads.
        const std::unique_ptr<ProjectSession> session(
            QCoro::waitFor(ProjectOpener::open(m_root, {"kestrel", "harbour"})));
        QCOMPARE(session->files().dirtyPaths(), dirty);
        // A dirty file's index text equals the text loaded from disk, that is the working copy and
        // not HEAD's.
        if (!dirty.isEmpty())
            QCOMPARE(session->files().index().value(path).contents,
                     session->files().loadedContents().value(path));

        // A save commits it and the marks go.
        QCoro::waitFor(session->saveNow());
        QVERIFY(session->files().dirtyPaths().isEmpty());
        // git diff --quiet exits 0 only when the work tree matches HEAD, so this shows the save
        // committed every change.
        QVERIFY(git({"diff", "--quiet", "HEAD"}, m_root));
    }

    void baselinesComeFromHead()
    {
        const auto session = load();
        // The edit stays in memory; the baseline is still HEAD's committed text.
        session->updateContents("bible/world.md", "The harbour at night.\n");
        QCOMPARE(baselineNow(*session, "bible/world.md"), std::optional<QString>("The harbour.\n"));

        // A file the session made but never saved has no baseline.
        session->files().insertFile(ProjectFile("bible/new.md", std::nullopt, "new"));
        session->updateContents("bible/new.md", "new text");
        QCOMPARE(baselineNow(*session, "bible/new.md"), std::nullopt);

        // Baselines are cached until they are reset: a commit made meanwhile shows only then.
        QVERIFY(write("bible/world.md", "The harbour at dawn.\n"));
        QVERIFY(write("bible/new.md", "new text"));
        QVERIFY(git({"add", "-A"}, m_root));
        QVERIFY(git({"commit", "-m", "more"}, m_root));
        // Still the old text: the cached value is returned, not the new commit's.
        QCOMPARE(baselineNow(*session, "bible/world.md"), std::optional<QString>("The harbour.\n"));
        // The spy must exist before the reset to catch its one baselineEpochChanged; after one
        // reset the epoch reads 1.
        QSignalSpy epoch(&session->files(), &ProjectFiles::baselineEpochChanged);
        session->files().resetBaselines();
        QCOMPARE(epoch.count(), 1);
        QCOMPARE(session->files().baselineEpoch(), 1);
        QCOMPARE(baselineNow(*session, "bible/world.md"),
                 std::optional<QString>("The harbour at dawn.\n"));
        // bible/new.md was committed above, so after the reset it has a baseline too.
        QCOMPARE(baselineNow(*session, "bible/new.md"), std::optional<QString>("new text"));
    }

    // The gutter asks for a baseline and hears when it is there. Git runs on a worker: the
    // session forbids it on this thread, so a read here would stop a debug build.
    void baselinesAreReadOffTheUiThread()
    {
        const auto session = load();
        const QString world = "bible/world.md";
        QSignalSpy changed(&session->files(), &ProjectFiles::baselineChanged);
        session->files().requestBaseline(world);
        // QTRY_COMPARE spins the event loop so the worker's result can arrive and emit
        // baselineChanged with the path as its only argument.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.takeFirst(), QVariantList{world});
        QCOMPARE(session->files().baselines().value(world),
                 std::optional<QString>("The harbour.\n"));

        // Cached: asking again reads nothing and tells no one.
        session->files().requestBaseline(world);
        // wait gives false after 100 ms with no signal, showing that a cached path emits nothing.
        QVERIFY(!changed.wait(100));

        // A save resets the baselines; the next request reads the new HEAD.
        session->updateContents(world, "The harbour at dawn.\n");
        QCoro::waitFor(session->saveNow());
        QVERIFY(session->files().dirtyPaths().isEmpty());
        // The save emptied the cache, so the path has no entry until it is asked for again.
        QVERIFY(!session->files().baselines().contains(world));
        session->files().requestBaseline(world);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(session->files().baselines().value(world),
                 std::optional<QString>("The harbour at dawn.\n"));

        // A reset while a read is under way: the old read is dropped and a new request reads.
        QVERIFY(write(world, "The harbour at noon.\n"));
        QVERIFY(git({"commit", "-am", "noon"}, m_root));
        // Two resets and requests overlap the first read; only the value for the newest HEAD may
        // end up in the cache.
        session->files().resetBaselines();
        session->files().requestBaseline(world);
        session->files().resetBaselines();
        session->files().requestBaseline(world);
        QTRY_COMPARE(session->files().baselines().value(world),
                     std::optional<QString>("The harbour at noon.\n"));

        // A file new since HEAD has no baseline, and that is cached too.
        session->files().insertFile(ProjectFile("bible/new.md", std::nullopt, "new"));
        session->files().requestBaseline("bible/new.md");
        QTRY_VERIFY(session->files().baselines().contains("bible/new.md"));
        // contains is true while the value is nullopt: a missing baseline is cached as well,
        // unlike a path never asked for.
        QCOMPARE(session->files().baselines().value("bible/new.md"), std::nullopt);
    }

    void deletingAFolderMovesItToTheTrash()
    {
        const auto session = load();
        // Opening the folder and editing a file in it leaves that file as a tab and dirty before
        // the delete.
        session->openItem("characters/mara-quinn");
        session->updateContents("characters/mara-quinn/bio.md", "Mara, edited.");
        QVERIFY(session->openTabs().contains("characters/mara-quinn/bio.md"));

        session->deleteItem("characters/mara-quinn");
        QVERIFY(!QFileInfo::exists(m_root + "/characters/mara-quinn"));
        // The unsaved edit went to the Trash with its file, not the text of the last save.
        QCOMPARE(readText(trashFolder() + "/files/mara-quinn/bio.md"),
                 QStringLiteral("Mara, edited."));
        QVERIFY(QFileInfo::exists(trashFolder() + "/files/mara-quinn/photos/portrait.png"));
        QVERIFY(QFileInfo::exists(trashFolder() + "/info/mara-quinn.trashinfo"));

        // No index entry below the deleted folder may remain.
        for (const QString &path : session->files().index().keys())
            QVERIFY2(!path.startsWith("characters/mara-quinn"), qPrintable(path));
        // Only the script open at load stays open; the bio's tab and its dirty mark went with the
        // folder.
        QCOMPARE(session->openTabs(), QStringList{"deliverables/s1e01/script.fountain"});
        QVERIFY(session->files().dirtyPaths().isEmpty());
        QVERIFY(SessionSections::paths(*session, "characters").isEmpty());
        // The clone's other files are untouched.
        QVERIFY(QFileInfo::exists(m_root + "/bible/world.md"));
    }

    // A file that is only in the index and sidebar, never written to disk, is dropped from both,
    // and nothing goes to the Trash.
    void deletingAFileThatOnlyExistsInMemory()
    {
        const auto session = load();
        session->files().insertFile(ProjectFile("bible/draft.md", std::nullopt, "draft"));
        session->insertIntoSidebar(ProjectFile("bible/draft.md", std::nullopt, "draft"));
        session->deleteItem("bible/draft.md");
        QVERIFY(!session->files().index().contains("bible/draft.md"));
        QCOMPARE(SessionSections::paths(*session, "bible"), QStringList{"bible/world.md"});
        QVERIFY(!QFileInfo::exists(trashFolder() + "/files/draft.md"));
    }

    // With the clone removed under it, the delete still drops the item from the index, and no
    // Trash folder is made.
    void deletingAfterTheCloneWentAway()
    {
        const auto session = load();
        QVERIFY(QDir(m_root).removeRecursively());
        session->deleteItem("bible/world.md");
        QVERIFY(!session->files().index().contains("bible/world.md"));
        QVERIFY(!QFileInfo::exists(trashFolder()));
    }

    // In this project, whose manifest says shipped, deleting a deliverable folder leaves its
    // script on disk and in the index.
    void deletingInsideAShippedDeliverableLeavesTheDisk()
    {
        const auto session = load();
        session->deleteItem("deliverables/s1e01");
        QVERIFY(QFileInfo::exists(m_root + "/deliverables/s1e01/script.fountain"));
        QVERIFY(session->files().index().contains("deliverables/s1e01/script.fountain"));
    }

    void aTrashThatCannotBeMadeKeepsTheItem()
    {
        const auto session = load();
        // The data folder would have to be made below a regular file: that cannot be.
        QVERIFY(write("../blocker", "file"));
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("blocker/share")));
        // The guard puts the old value back even when a check fails and the test returns early.
        const auto restore = qScopeGuard([&dataHome] { qputenv("XDG_DATA_HOME", dataHome); });

        // deleteItem must throw; QFAIL runs only if it returns.
        try {
            session->deleteItem("bible/world.md");
            QFAIL("the delete went through without a Trash");
        } catch (const ProjectError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("\"world.md\" could not be moved to the Trash: the Trash "
                                    "folder cannot be created."));
        }
        // The failed delete left the file's text, its index entry and its sidebar entry as they
        // were.
        QCOMPARE(readText(m_root + "/bible/world.md"), QStringLiteral("The harbour.\n"));
        QVERIFY(session->files().index().contains("bible/world.md"));
        QCOMPARE(SessionSections::paths(*session, "bible"), QStringList{"bible/world.md"});
    }

    void pathsLeavingTheCloneAreRefused_data()
    {
        // Each row leaves the clone another way: up to the sibling bare remote, into .git, an
        // absolute path, through a symlink to an outside folder, or the symlink itself.
        QTest::addColumn<QString>("path");
        QTest::newRow("parent piece") << "../remote.git/config";
        QTest::newRow("repository") << ".git/config";
        QTest::newRow("absolute") << "/etc/hostname";
        QTest::newRow("through a link") << "bible/escape/keep.md";
        QTest::newRow("the link's own target folder") << "bible/escape";
    }

    void pathsLeavingTheCloneAreRefused()
    {
        QFETCH(QString, path);
        TempTree outside;
        QVERIFY(outside.write("keep.md", "keep"));
        // bible/escape is a symlink from inside the clone to a temporary folder outside it.
        QVERIFY(QFile::link(outside.root(), m_root + "/bible/escape"));
        const auto session = load();
        const RevealRecorder fileManager;

        QVERIFY_THROWS_EXCEPTION(ProjectError, session->deleteItem(path));
        session->revealInFinder(path);
        // A refused path is not revealed either.
        QVERIFY(fileManager.revealed().isEmpty());
        QCOMPARE(readText(outside.absolute("keep.md")), QStringLiteral("keep"));
        QVERIFY(QFileInfo::exists(m_root + "/.git/config"));
        QVERIFY(QFileInfo::exists(m_dir->filePath("remote.git/config")));
        // No files folder in the Trash means nothing at all was trashed.
        QVERIFY(!QFileInfo::exists(trashFolder() + "/files"));
    }

    void revealShowsTheNearestItemOnDisk_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        // shown is relative to the clone, and empty means the clone root; the unsaved paths show
        // their nearest folder that exists, characters for the missing ada-vale folder and the
        // root for README.md.
        QTest::newRow("saved file") << "bible/world.md"
                                    << "bible/world.md";
        QTest::newRow("folder") << "characters/mara-quinn"
                                << "characters/mara-quinn";
        QTest::newRow("unsaved file") << "characters/ada-vale/notes/bio.md"
                                      << "characters";
        QTest::newRow("unsaved root file") << "README.md"
                                           << "";
    }

    void revealShowsTheNearestItemOnDisk()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        const auto session = load();
        const RevealRecorder fileManager;
        session->revealInFinder(path);
        QCOMPARE(fileManager.revealed(),
                 QStringList{shown.isEmpty() ? m_root : m_root + "/" + shown});
    }

private:
    // Loads the clone synchronously under fixed owner and project names; the caller owns the
    // session.
    std::unique_ptr<ProjectSession> load() const
    {
        return std::unique_ptr<ProjectSession>(ProjectLoader::load(m_root, "kestrel", "harbour"));
    }

    // Writes bytes to a path relative to the clone, making parent folders first and truncating;
    // true only if every byte was written.
    bool write(const QString &path, const QByteArray &bytes) const
    {
        const QString absolute = m_root + "/" + path;
        QDir().mkpath(QFileInfo(absolute).absolutePath());
        QFile file(absolute);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }

    // The writable generic data folder Qt resolves; init removes it, so the session has to make
    // the Trash itself.
    static QString dataHome()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }

    static QString trashFolder() { return dataHome() + "/Trash"; }

    // Made fresh in init for each test and dropped in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

// Runs under a QCoreApplication, whose event loop the QTRY checks and waitFor calls need.
QTEST_GUILESS_MAIN(TestProjectSessionIntegration)
#include "tst_ProjectSessionIntegration.moc"
