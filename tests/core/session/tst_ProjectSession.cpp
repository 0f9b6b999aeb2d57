/*
 * Tests ProjectSession when it is built in memory from a fixed sidebar and has no clone. They
 * cover the tab strip, which paths count as shipped or as cut tabs, text edits and the signals
 * they raise, manifest reparsing, baselines, deletion and property notification. Each test calls
 * makeSession, which builds the session from sampleSections, so every test starts from the same
 * index. The signals are spread over the session itself, its ProjectFiles and its agent pane, and
 * the spies attach to whichever of these owns the signal. Data-driven rows hand a SessionEdit
 * lambda to one shared test body, which spies around whatever edit the row makes.
 */
#include <functional>
#include <memory>

#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "SessionSections.h"
#include "core/agent/AgentConversation.h"
#include "core/base/ProjectError.h"
#include "core/editor/LineBreakText.h"
#include "core/git/GitThreadCheck.h"
#include "core/project/DeliverableRef.h"
#include "core/project/SidebarBuilder.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"
#include "core/session/SessionSaver.h"
#include "support/RevealRecorder.h"
#include "support/SampleProject.h"

using SessionEdit = std::function<void(ProjectSession &)>;
// Registers std::function as a metatype so a QTest data column can carry a SessionEdit. The
// fileSignals and tabsChangedOncePerOperation rows need this to hand their edits to one shared
// test body.
Q_DECLARE_METATYPE(SessionEdit)

namespace {

// The harbour sample manifest with s1e01 marked shipped and a promo trailer appended. Tests unlock
// s1e01 by replacing the text status: shipped with status: wip, so that text must appear in it.
const QString manifest =
    QString::fromUtf8(SampleProject::harbourManifest("    status: shipped\n", {},
                                                     "  - slug: promo\n"
                                                     "    kind: trailer\n"
                                                     "    title: Promo\n"));

// A plain file node: no display name and the given text.
ProjectFile file(const QString &path, const QString &contents = {})
{
    return ProjectFile(path, std::nullopt, contents);
}

// A folder node with a display name, empty contents and its children.
ProjectFile group(const QString &path, const QString &name, QList<ProjectFile> children)
{
    return ProjectFile(path, name, {}, std::move(children));
}

// Season and number are optional. The promo passes neither, and tabTitle shows it by its title
// alone, not as a season-and-episode label.
DeliverableRef deliverable(const QString &slug, const QString &kind, const QString &title,
                           std::optional<qint64> season, std::optional<qint64> number,
                           QList<ProjectFile> files)
{
    return DeliverableRef{slug, kind, title, season, number, std::move(files)};
}

// A series with a shipped pilot, an open second episode, a promo without files, a character
// with a nested folder and an empty location folder.
QList<SidebarSection> sampleSections()
{
    // The sections come out in the order of these arguments: manifest and lock, bible, characters,
    // locations, deliverables. Tests depend on the bible section being at index 1. The pier
    // location is a named node with no children, which the tests treat as a childless folder.
    return SidebarBuilder::sections(
        ProjectType::Series,
        {file("slatebox.yaml", manifest), file("slatebox.lock", "version: 1\npins: {}\n")},
        {file("bible/world.md", "The harbour.")},
        {group("characters/mara-quinn", "Mara Quinn",
               {file("characters/mara-quinn/bio.md", "Mara."),
                group("characters/mara-quinn/photos", "Photos",
                      {ProjectFile("characters/mara-quinn/photos/a.png", std::nullopt, {}, {},
                                   std::nullopt, true)}),
                file("characters/mara-quinn/voice.yaml", "voice: low")})},
        {ProjectFile("locations/pier", QStringLiteral("Pier"))},
        {deliverable("s1e01", "episode", "Pilot", 1, 1,
                     {file("deliverables/s1e01/script.fountain", "INT. PIER"),
                      file("deliverables/s1e01/shots.yaml", "scenes: []")}),
         deliverable("s1e02", "episode", "The Ferry", 1, 2,
                     {file("deliverables/s1e02/script.fountain", "EXT. FERRY")}),
         deliverable("promo", "trailer", "Promo", std::nullopt, std::nullopt, {})},
        {}, {}, std::nullopt);
}

// The paths a path-carrying signal named, in order of the paths.
QStringList sortedPaths(const QSignalSpy &spy)
{
    // Collects the first argument of each emission.
    QStringList paths;
    for (const QVariantList &arguments : spy)
        paths.append(arguments.first().toString());
    // Sorting makes comparisons independent of the order in which the paths were signalled.
    paths.sort();
    return paths;
}

// The project is titled Harbour Lights with slug harbour and org kestrel; windowSubtitle joins
// them as kestrel/harbour. Initial tabs are not checked against the index, so tests can open tabs
// named a, b and c that have no node. The first of them becomes the active tab.
std::unique_ptr<ProjectSession> makeSession(QStringList openTabs = {})
{
    return std::make_unique<ProjectSession>("Harbour Lights", "harbour", "kestrel",
                                            ProjectType::Series, sampleSections(), openTabs);
}

} // namespace

// Every test builds its own session, and init runs before each one.
class TestProjectSession : public QObject {
    Q_OBJECT

private slots:
    // Sessions restore the agent preferences stored for their project; every test starts
    // from none.
    void init() { QSettings().clear(); }

    void initialState()
    {
        // The repeated path is dropped from the tab list, and the first tab given becomes active.
        const auto session = makeSession({"bible/world.md", "slatebox.yaml", "bible/world.md"});
        QCOMPARE(session->windowTitle(), QStringLiteral("Harbour Lights"));
        QCOMPARE(session->windowSubtitle(), QStringLiteral("kestrel/harbour"));
        QCOMPARE(session->type(), ProjectType::Series);
        QCOMPARE(session->openTabs(), (QStringList{"bible/world.md", "slatebox.yaml"}));
        QCOMPARE(session->activeTab(), std::optional<QString>("bible/world.md"));
        // The group's node is present in the index even though it has no loaded text.
        QVERIFY(session->files().index().value("characters/mara-quinn").isGroup());
        QCOMPARE(session->files().index().value("bible/world.md").contents,
                 QStringLiteral("The harbour."));
        // Groups have no loaded text; childless folders and binary files are empty texts.
        QVERIFY(!session->files().loadedContents().contains("characters/mara-quinn"));
        // The default value x tells a missing entry apart from an empty text: an empty result
        // proves that the path is loaded with no text.
        QCOMPARE(session->files().loadedContents().value("locations/pier", "x"), QString());
        QCOMPARE(session->files().loadedContents().value("characters/mara-quinn/photos/a.png", "x"),
                 QString());
        // No clone has been attached, so the session has no local URL.
        QVERIFY(!session->localURL());
        QVERIFY(session->files().dirtyPaths().isEmpty());
        QCOMPARE(session->files().baselineEpoch(), 0);

        // These are the agent defaults that apply once init has cleared the stored preferences.
        QCOMPARE(session->agentPane().agentMode(), AgentMode::Ask);
        QVERIFY(session->agentPane().agentAuto());
        QCOMPARE(session->agentPane().agentModelId(), QStringLiteral("grok-4.6"));
        QCOMPARE(session->agentPane().conversations().size(), 1);
        QCOMPARE(session->agentPane().activeConversationId(),
                 session->agentPane().conversations().first()->id());
        QCOMPARE(session->agentPane().activeConversation(),
                 session->agentPane().conversations().first());
        QVERIFY(session->agentPane().conversations().first()->messages().isEmpty());
        QVERIFY(session->agentPane().agentVisible());
        QVERIFY(!session->agentPane().agentBusy());
        // No chat has been written yet, so the last write lies more than a century in the past.
        QVERIFY(session->chatStore().lastWrite() < QDateTime::currentDateTimeUtc().addYears(-100));

        // A session opened with no tabs has neither a tab list nor an active tab.
        const auto empty = makeSession();
        QVERIFY(empty->openTabs().isEmpty());
        QVERIFY(!empty->activeTab());
        // A window's session forbids git on the UI thread from then on.
        QVERIFY(GitThreadCheck::isEnabled());
    }

    // The spy is attached only after the first two opens, so it sees just the third call.
    void openingATabTwiceOnlyActivatesIt()
    {
        const auto session = makeSession();
        session->open("bible/world.md");
        session->open("slatebox.yaml");
        QSignalSpy tabs(session.get(), &ProjectSession::openTabsChanged);
        session->open("bible/world.md");
        QCOMPARE(session->openTabs(), (QStringList{"bible/world.md", "slatebox.yaml"}));
        QCOMPARE(session->activeTab(), std::optional<QString>("bible/world.md"));
        // Reopening an open tab only changes which tab is active, so openTabsChanged stays silent;
        // tabsChanged does fire in that case, as tabsChangedOncePerOperation shows.
        QCOMPARE(tabs.count(), 0);
    }

    void openIgnoresWhatIsNoTab_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("unknown path") << "bible/missing.md";
        QTest::newRow("character group") << "characters/mara-quinn";
        QTest::newRow("nested group") << "characters/mara-quinn/photos";
        QTest::newRow("the deliverables folder") << "deliverables";
        QTest::newRow("unknown non-deliverable") << "props/x";
    }

    // open accepts only paths that can be a tab. Unknown files, groups and the deliverables folder
    // itself leave both the tab list and the active tab unchanged.
    void openIgnoresWhatIsNoTab()
    {
        QFETCH(QString, path);
        const auto session = makeSession({"bible/world.md"});
        session->open(path);
        QCOMPARE(session->openTabs(), QStringList{"bible/world.md"});
        QCOMPARE(session->activeTab(), std::optional<QString>("bible/world.md"));
    }

    // Any path one level below deliverables/ is a cut, even when the promo has no files or s9e09
    // has no node at all. Files inside a deliverable are not cuts but still open as tabs. The
    // childless pier folder opens as a tab, while the character group does not.
    void cutTabs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isCut");
        QTest::addColumn<bool>("opens");
        QTest::newRow("deliverable with files") << "deliverables/s1e02" << true << true;
        QTest::newRow("deliverable without files") << "deliverables/promo" << true << true;
        QTest::newRow("deliverable with no node") << "deliverables/s9e09" << true << true;
        QTest::newRow("a deliverable's file")
            << "deliverables/s1e02/script.fountain" << false << true;
        QTest::newRow("the deliverables folder") << "deliverables" << false << false;
        QTest::newRow("character group") << "characters/mara-quinn" << false << false;
        QTest::newRow("empty location folder") << "locations/pier" << false << true;
    }

    void cutTabs()
    {
        QFETCH(QString, path);
        QFETCH(bool, isCut);
        QFETCH(bool, opens);
        const auto session = makeSession();
        // isCutTab is decided from the path alone, before the path is opened.
        QCOMPARE(session->isCutTab(path), isCut);
        session->open(path);
        QCOMPARE(session->openTabs().contains(path), opens);
        // A path that opens also becomes the active tab.
        QCOMPARE(session->activeTab() == path, opens);
    }

    // openItem on a group opens its files depth-first in child order and appends them after the
    // tabs already open. The photo inside the nested Photos group therefore lands between bio.md
    // and voice.yaml, and the last file opened becomes active.
    void openItemOpensEveryFileOfAFolder()
    {
        const auto session = makeSession({"bible/world.md"});
        session->openItem("characters/mara-quinn");
        QCOMPARE(session->openTabs(), (QStringList{"bible/world.md", "characters/mara-quinn/bio.md",
                                                   "characters/mara-quinn/photos/a.png",
                                                   "characters/mara-quinn/voice.yaml"}));
        QCOMPARE(session->activeTab(), std::optional<QString>("characters/mara-quinn/voice.yaml"));

        // A cut tab and an empty folder entry open as themselves.
        session->openItem("deliverables/s1e02");
        QCOMPARE(session->activeTab(), std::optional<QString>("deliverables/s1e02"));
        QVERIFY(!session->openTabs().contains("deliverables/s1e02/script.fountain"));
        session->openItem("locations/pier");
        QCOMPARE(session->activeTab(), std::optional<QString>("locations/pier"));
    }

    // Closing the active tab b out of a, b and c activates c, the last remaining tab rather than a
    // neighbour.
    void closingTheActiveTabActivatesTheLastTab()
    {
        const auto session = makeSession({"a.md", "b.md", "c.md"});
        session->setActiveTab("b.md");
        session->close("b.md");
        QCOMPARE(session->openTabs(), (QStringList{"a.md", "c.md"}));
        QCOMPARE(session->activeTab(), std::optional<QString>("c.md"));

        session->setActiveTab("c.md");
        // Closing a tab that is not active leaves the active tab where it was.
        session->close("a.md");
        QCOMPARE(session->activeTab(), std::optional<QString>("c.md"));
        // A tab that is not open closes nothing.
        session->close("unknown.md");
        QCOMPARE(session->openTabs(), QStringList{"c.md"});
        // Closing the last tab leaves no active tab.
        session->close("c.md");
        QVERIFY(session->openTabs().isEmpty());
        QVERIFY(!session->activeTab());
    }

    // The moved tab takes the target's position and the tabs between them shift toward the moved
    // tab's old place. For example, moving a onto c turns a, b, c into b, c, a. A move onto
    // itself, or one that names an unknown tab or target, leaves the order as it was.
    void moveTab_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("first over third") << "a"
                                          << "c" << QStringList{"b", "c", "a"};
        QTest::newRow("third over first") << "c"
                                          << "a" << QStringList{"c", "a", "b"};
        QTest::newRow("neighbours") << "b"
                                    << "c" << QStringList{"a", "c", "b"};
        QTest::newRow("onto itself") << "b"
                                     << "b" << QStringList{"a", "b", "c"};
        QTest::newRow("unknown tab") << "x"
                                     << "a" << QStringList{"a", "b", "c"};
        QTest::newRow("unknown target") << "a"
                                        << "x" << QStringList{"a", "b", "c"};
    }

    void moveTab()
    {
        QFETCH(QString, path);
        QFETCH(QString, target);
        QFETCH(QStringList, order);
        const auto session = makeSession({"a", "b", "c"});
        QSignalSpy tabs(session.get(), &ProjectSession::openTabsChanged);
        session->moveTab(path, target);
        QCOMPARE(session->openTabs(), order);
        const QStringList unchanged{"a", "b", "c"};
        // openTabsChanged fires once when the order changes and not at all when it stays the same.
        QCOMPARE(tabs.count(), order == unchanged ? 0 : 1);
        // Moving a tab never changes which tab is active.
        QCOMPARE(session->activeTab(), std::optional<QString>("a"));
    }

    void closeOtherAndAllTabs()
    {
        const auto session = makeSession({"a", "b", "c"});
        // The tab kept by closeOtherTabs also becomes the active tab, even though a was active
        // before.
        session->closeOtherTabs("b");
        QCOMPARE(session->openTabs(), QStringList{"b"});
        QCOMPARE(session->activeTab(), std::optional<QString>("b"));
        // A path that is not open cannot stay the only tab: nothing changes.
        session->closeOtherTabs("z");
        QCOMPARE(session->openTabs(), QStringList{"b"});
        session->closeAllTabs();
        QVERIFY(session->openTabs().isEmpty());
        QVERIFY(!session->activeTab());
    }

    // A deliverable's tab shows its season and number label with the title, or only the title when
    // it has neither. A deliverable missing from the sidebar shows its slug. Files and groups show
    // their last path segment, so the group shows mara-quinn rather than its display name Mara
    // Quinn.
    void tabTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("labelled deliverable") << "deliverables/s1e02"
                                              << "S1E2: The Ferry";
        QTest::newRow("deliverable without label") << "deliverables/promo"
                                                   << "Promo";
        QTest::newRow("deliverable not in the sidebar") << "deliverables/s9e09"
                                                        << "s9e09";
        QTest::newRow("file") << "deliverables/s1e02/script.fountain"
                              << "script.fountain";
        QTest::newRow("root file") << "slatebox.yaml"
                                   << "slatebox.yaml";
        QTest::newRow("group") << "characters/mara-quinn"
                               << "mara-quinn";
    }

    void tabTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(makeSession()->tabTitle(path), title);
    }

    // Every path at or below the folder of a deliverable whose manifest status is shipped counts
    // as shipped, even paths the index does not know. A folder with the same name outside
    // deliverables/ does not count, and neither does the manifest that sets the status.
    void shippedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shipped");
        QTest::newRow("shipped folder") << "deliverables/s1e01" << true;
        QTest::newRow("shipped file") << "deliverables/s1e01/script.fountain" << true;
        QTest::newRow("shipped, deep and unknown") << "deliverables/s1e01/a/b.md" << true;
        QTest::newRow("open deliverable") << "deliverables/s1e02/script.fountain" << false;
        QTest::newRow("no manifest entry") << "deliverables/s9e09/x.md" << false;
        QTest::newRow("manifest") << "slatebox.yaml" << false;
        QTest::newRow("outside deliverables") << "bible/s1e01/x.md" << false;
    }

    void shippedPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, shipped);
        QCOMPARE(makeSession()->isShipped(path), shipped);
    }

    void shippedFilesAreReadOnlyUntilTheManifestSaysOtherwise()
    {
        // An edit to a shipped file is dropped: the text stays as loaded and the file is not
        // marked dirty.
        const auto session = makeSession();
        const QString script = "deliverables/s1e01/script.fountain";
        session->updateContents(script, "changed");
        QCOMPARE(session->files().index().value(script).contents, QStringLiteral("INT. PIER"));
        QVERIFY(session->files().dirtyPaths().isEmpty());

        QString unlocked = manifest;
        unlocked.replace("status: shipped", "status: wip");
        // Editing the manifest reparses it at once, so the same edit to the script now goes
        // through. The manifest has to be changed first.
        session->updateContents("slatebox.yaml", unlocked);
        QVERIFY(session->files().dirtyPaths().contains("slatebox.yaml"));
        QVERIFY(!session->isShipped(script));
        session->updateContents(script, "changed");
        QCOMPARE(session->files().index().value(script).contents, QStringLiteral("changed"));
        QVERIFY(session->files().dirtyPaths().contains(script));
        QCOMPARE(session->manifestEntry("s1e01")->status, std::optional<QString>("wip"));
    }

    void tooLargeFilesAreReadOnly()
    {
        // A file marked as too large takes no edits.
        const auto session = makeSession();
        ProjectFile atlas("bible/atlas.md");
        // 20 * 1024 * 1024 is 20971520 bytes.
        atlas.tooLargeSize = 20 * 1024 * 1024;
        session->files().insertFile(atlas);
        session->updateContents("bible/atlas.md", "typed");
        // The node was built from its path alone, so its text stays empty.
        QCOMPARE(session->files().index().value("bible/atlas.md").contents, QString());
        QVERIFY(session->files().dirtyPaths().isEmpty());
    }

    void updateContents()
    {
        const auto session = makeSession();
        QSignalSpy files(&session->files(), &ProjectFiles::filesChanged);
        QSignalSpy dirty(&session->files(), &ProjectFiles::dirtyPathsChanged);
        QSignalSpy sections(session.get(), &ProjectSession::sectionsChanged);
        session->updateContents("bible/world.md", "The harbour at night.");
        QCOMPARE(session->files().index().value("bible/world.md").contents,
                 QStringLiteral("The harbour at night."));
        // A text edit is no change of the index's structure.
        QCOMPARE(files.count(), 0);
        // Only the dirty set changes shape, once, because the path goes from clean to dirty.
        QCOMPARE(dirty.count(), 1);
        QCOMPARE(sections.count(), 0);
        // The sections keep the text as loaded.
        QCOMPARE(session->sections().at(1).items.first().contents, QStringLiteral("The harbour."));

        // A path without a node is only marked dirty.
        session->updateContents("notes/todo.md", "x");
        QVERIFY(!session->files().index().contains("notes/todo.md"));
        QCOMPARE(session->files().dirtyPaths(), (QSet<QString>{"bible/world.md", "notes/todo.md"}));
    }

    // A typing burst tells the views of that one file, never the whole index or the sidebar.
    void typingInOneFileTellsOnlyThatFile()
    {
        // In the loop, key % 26 cycles through a to z, and each step hands the whole text so far
        // to updateContents.
        const auto session = makeSession();
        const QString path = "bible/world.md";
        QSignalSpy files(&session->files(), &ProjectFiles::filesChanged);
        QSignalSpy sections(session.get(), &ProjectSession::sectionsChanged);
        QSignalSpy contents(&session->files(), &ProjectFiles::fileContentsChanged);
        QSignalSpy dirty(&session->files(), &ProjectFiles::dirtyPathChanged);
        QString text = session->files().index().value(path).contents;
        for (int key = 0; key < 1000; ++key) {
            text.append(QChar(u'a' + key % 26));
            session->updateContents(path, text);
        }
        QCOMPARE(files.count(), 0);
        QCOMPARE(sections.count(), 0);
        // Every update raises the file's own contents signal, 1000 in all.
        QCOMPARE(contents.count(), 1000);
        QCOMPARE(contents.last().at(0).toString(), path);
        QCOMPARE(session->files().index().value(path).contents, text);
        // The path turns dirty on the first update only, so dirtyPathChanged fires once, with the
        // path and true.
        QCOMPARE(dirty.count(), 1);
        QCOMPARE(dirty.first(), (QVariantList{path, true}));
    }

    // An editor hands over its text store rather than a copy: the index reads it when it is
    // next asked for, sharing the store's text, and a change from outside wins over it.
    void editsInAnEditorsStoreAreReadWhenAsked()
    {
        const auto session = makeSession();
        const QString path = "bible/world.md";
        // The store starts from the loaded text The harbour.
        auto text = std::make_shared<LineBreakText>(session->files().index().value(path).contents);
        QSignalSpy contents(&session->files(), &ProjectFiles::fileContentsChanged);
        QSignalSpy files(&session->files(), &ProjectFiles::filesChanged);
        // Offset 11 is just before the full stop, so the store now reads The harbour at night.
        QVERIFY(text->replace(11, 0, u" at night"));
        session->updateContentsFrom(path, text);
        QCOMPARE(contents.count(), 1);
        QCOMPARE(contents.last().at(0).toString(), path);
        QCOMPARE(files.count(), 0);
        QVERIFY(session->files().dirtyPaths().contains(path));

        // Typing on in the store reaches the index at its next read, with no copy of its own.
        QVERIFY(text->replace(0, 3, u"A"));
        session->updateContentsFrom(path, text);
        QCOMPARE(session->files().index().value(path).contents,
                 QStringLiteral("A harbour at night."));
        // isSharedWith shows that the index holds the store's own string data rather than a copy.
        QVERIFY(session->files().index().value(path).contents.isSharedWith(text->text()));

        // An agent edit replaces the text; the store it replaced is no longer read.
        QVERIFY(text->replace(0, 1, u"The"));
        session->updateContentsFrom(path, text);
        // Setting plain text detaches the path from the store, so the later edit to the store at
        // the next line never reaches the index.
        session->updateContents(path, "Overwritten.");
        QVERIFY(text->replace(0, 1, u"X"));
        QCOMPARE(session->files().index().value(path).contents, QStringLiteral("Overwritten."));

        // A shipped file takes no edit.
        const QString shipped = "deliverables/s1e01/script.fountain";
        auto script = std::make_shared<LineBreakText>(QStringLiteral("typed"));
        // A store handed over for a shipped file is ignored, just as a plain edit to that file is.
        session->updateContentsFrom(shipped, script);
        QCOMPARE(session->files().index().value(shipped).contents, QStringLiteral("INT. PIER"));
        QVERIFY(!session->files().dirtyPaths().contains(shipped));
    }

    // Each row makes one edit to the index and lists the paths it expects in fileAdded,
    // fileRemoved and fileContentsChanged, plus the expected number of filesChanged notices. Only
    // adding or removing nodes counts as a change of structure.
    void fileSignals_data()
    {
        QTest::addColumn<SessionEdit>("edit");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("contentsChanged");
        QTest::addColumn<int>("filesChanged");

        QTest::newRow("new file") << SessionEdit([](ProjectSession &s) {
            s.files().insertFile(file("bible/new.md", "x"));
        }) << QStringList{"bible/new.md"}
                                  << QStringList{} << QStringList{} << 1;
        // Reinserting the identical node changes nothing and raises nothing.
        QTest::newRow("same node again") << SessionEdit([](ProjectSession &s) {
            s.files().insertFile(s.files().index().value("bible/world.md"));
        }) << QStringList{} << QStringList{}
                                         << QStringList{} << 0;
        // The same path with a different text is a change of contents only, not of structure.
        QTest::newRow("node replaced with a new text") << SessionEdit([](ProjectSession &s) {
            s.files().insertFile(file("bible/world.md", "new"));
        }) << QStringList{} << QStringList{} << QStringList{"bible/world.md"}
                                                       << 0;
        QTest::newRow("text set") << SessionEdit([](ProjectSession &s) {
            s.files().setFileContents("bible/world.md", "new");
        }) << QStringList{} << QStringList{}
                                  << QStringList{"bible/world.md"} << 0;
        // Setting the text that is already loaded raises nothing.
        QTest::newRow("same text set") << SessionEdit([](ProjectSession &s) {
            s.files().setFileContents("bible/world.md", "The harbour.");
        }) << QStringList{} << QStringList{}
                                       << QStringList{} << 0;
        // Deleting a folder removes the folder and each of its descendants, one fileRemoved per
        // path, under a single filesChanged.
        QTest::newRow("folder deleted")
            << SessionEdit([](ProjectSession &s) { s.deleteItem("characters/mara-quinn/photos"); })
            << QStringList{}
            << QStringList{"characters/mara-quinn/photos", "characters/mara-quinn/photos/a.png"}
            << QStringList{} << 1;
        // setIndex compares the new index with the old one path by path, raising added, removed
        // and changed notices for each difference and one filesChanged for the whole swap.
        QTest::newRow("index reloaded") << SessionEdit([](ProjectSession &s) {
            FileIndex index = s.files().index();
            index.remove("locations/pier");
            index["bible/world.md"].contents = "reloaded";
            index.insert("bible/more.md", file("bible/more.md", "more"));
            s.files().setIndex(index);
        }) << QStringList{"bible/more.md"}
                                        << QStringList{"locations/pier"}
                                        << QStringList{"bible/world.md"} << 1;
    }

    void fileSignals()
    {
        QFETCH(SessionEdit, edit);
        QFETCH(QStringList, added);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, contentsChanged);
        QFETCH(int, filesChanged);
        const auto session = makeSession();
        QSignalSpy addedSpy(&session->files(), &ProjectFiles::fileAdded);
        QSignalSpy removedSpy(&session->files(), &ProjectFiles::fileRemoved);
        QSignalSpy contentsSpy(&session->files(), &ProjectFiles::fileContentsChanged);
        QSignalSpy filesSpy(&session->files(), &ProjectFiles::filesChanged);
        // Spies are attached before the edit, so they record only what the edit raises.
        edit(*session);
        QCOMPARE(sortedPaths(addedSpy), added);
        QCOMPARE(sortedPaths(removedSpy), removed);
        QCOMPARE(sortedPaths(contentsSpy), contentsChanged);
        QCOMPARE(filesSpy.count(), filesChanged);
    }

    void dirtyPathChangedNamesEachFlip()
    {
        const auto session = makeSession();
        QSignalSpy dirty(&session->files(), &ProjectFiles::dirtyPathChanged);
        // The second mark of a, which is already dirty, raises nothing.
        session->files().markDirty("a");
        session->files().markDirty("a");
        // Of the two paths, a is already dirty, so only b flips.
        session->files().setDirtyPaths({"a", "b"});
        // The path z was never dirty, so only a flips.
        session->files().markClean({"a", "z"});
        session->files().setDirtyPaths({});
        // There are four flips in all: a on, b on, a off and b off.
        QCOMPARE(dirty.count(), 4);
        QCOMPARE(dirty.at(0), (QVariantList{"a", true}));
        QCOMPARE(dirty.at(1), (QVariantList{"b", true}));
        QCOMPARE(dirty.at(2), (QVariantList{"a", false}));
        QCOMPARE(dirty.at(3), (QVariantList{"b", false}));
    }

    // One notice per operation on the tab strip, however many of its parts moved.
    void tabsChangedOncePerOperation_data()
    {
        // Each row starts from tabs a and bible/world.md, with a active.
        QTest::addColumn<SessionEdit>("edit");
        QTest::addColumn<int>("notices");
        QTest::newRow("open a new tab")
            << SessionEdit([](ProjectSession &s) { s.open("slatebox.yaml"); }) << 1;
        QTest::newRow("activate an open tab")
            << SessionEdit([](ProjectSession &s) { s.open("bible/world.md"); }) << 1;
        QTest::newRow("open the active tab")
            << SessionEdit([](ProjectSession &s) { s.open("a"); }) << 0;
        // Closing the active tab changes both the tab list and the active tab, yet it still gives
        // one notice.
        QTest::newRow("close the active tab")
            << SessionEdit([](ProjectSession &s) { s.close("a"); }) << 1;
        QTest::newRow("close a tab that is not open")
            << SessionEdit([](ProjectSession &s) { s.close("z"); }) << 0;
        QTest::newRow("close the others")
            << SessionEdit([](ProjectSession &s) { s.closeOtherTabs("bible/world.md"); }) << 1;
        QTest::newRow("close all") << SessionEdit([](ProjectSession &s) { s.closeAllTabs(); }) << 1;
        // Opening a folder adds its three files in a single notice.
        QTest::newRow("open a folder's files")
            << SessionEdit([](ProjectSession &s) { s.openItem("characters/mara-quinn"); }) << 1;
        QTest::newRow("move a tab")
            << SessionEdit([](ProjectSession &s) { s.moveTab("a", "bible/world.md"); }) << 1;
    }

    void tabsChangedOncePerOperation()
    {
        QFETCH(SessionEdit, edit);
        QFETCH(int, notices);
        const auto session = makeSession({"a", "bible/world.md"});
        QSignalSpy tabs(session.get(), &ProjectSession::tabsChanged);
        edit(*session);
        QCOMPARE(tabs.count(), notices);
    }

    // The live reasoning streams to the pane piece by piece, like a reply's text.
    void reasoningArrivesAsPieces()
    {
        const auto session = makeSession();
        QSignalSpy pieces(&session->agentPane(), &AgentPaneState::agentReasoningAppended);
        // An empty piece raises no signal; the emitted pieces still join into the whole reasoning
        // text.
        session->agentPane().appendAgentReasoning(u"Weigh");
        session->agentPane().appendAgentReasoning(u"");
        session->agentPane().appendAgentReasoning(u"ing the pier");
        QCOMPARE(session->agentPane().agentReasoning(),
                 std::optional<QString>("Weighing the pier"));
        QCOMPARE(pieces.count(), 2);
        QCOMPARE(pieces.at(0), QVariantList{"Weigh"});
        QCOMPARE(pieces.at(1), QVariantList{"ing the pier"});
    }

    void manifestEditsRebuildTheDeliverables()
    {
        const auto session = makeSession();
        // The file under s1e00 is inserted before the manifest names s1e00, so the rebuilt section
        // can find a node under that slug.
        session->files().insertFile(file("deliverables/s1e00/script.fountain", "COLD OPEN"));
        QSignalSpy sections(session.get(), &ProjectSession::sectionsChanged);
        // The appended deliverable has a season but no number.
        session->updateContents("slatebox.yaml", manifest + "  - slug: s1e00\n"
                                                            "    kind: opening\n"
                                                            "    title: Cold Open\n"
                                                            "    season: 1\n");
        // A manifest edit that parses rebuilds the sidebar, with one sectionsChanged.
        QCOMPARE(sections.count(), 1);
        // s1e00 is listed first even though it was appended last in the manifest.
        QCOMPARE(SessionSections::paths(*session, "deliverables"),
                 (QStringList{"deliverables/s1e00", "deliverables/s1e01", "deliverables/s1e02",
                              "deliverables/promo"}));
        // With a season but no number, the label is S1 followed by the title.
        QCOMPARE(session->tabTitle("deliverables/s1e00"), QStringLiteral("S1: Cold Open"));

        // A manifest that does not parse leaves the sidebar as it was.
        const QList<SidebarSection> before = session->sections();
        // A kind of project the code does not recognise fails to parse.
        session->updateContents("slatebox.yaml", "type: opera\n");
        QCOMPARE(session->sections(), before);
        QCOMPARE(sections.count(), 1);
        // The sidebar is kept, but no parsed manifest is left, so no path counts as shipped any
        // more.
        QVERIFY(!session->isShipped("deliverables/s1e01/script.fountain"));
    }

    // Sidebar rows and every keystroke ask whether a path is shipped: one parse per text.
    void manifestIsParsedOncePerText()
    {
        const auto session = makeSession();
        // The parsed manifest is shared and held by pointer, so comparing pointers shows whether a
        // reparse happened.
        const std::shared_ptr<const ShowManifest> first = session->files().manifest();
        QVERIFY(first);
        QVERIFY(session->isShipped("deliverables/s1e01/script.fountain"));
        QVERIFY(session->manifestEntry("s1e02"));
        // The shipped check and the entry lookup in between reuse the same parse.
        QCOMPARE(session->files().manifest(), first);

        QString unlocked = manifest;
        unlocked.replace("status: shipped", "status: wip");
        session->updateContents("slatebox.yaml", unlocked);
        const std::shared_ptr<const ShowManifest> edited = session->files().manifest();
        // A new text yields a new parse, and that parse is then reused in turn.
        QVERIFY(edited != first);
        QVERIFY(!session->isShipped("deliverables/s1e01/script.fountain"));
        QCOMPARE(session->files().manifest(), edited);

        session->updateContents("slatebox.yaml", "type: opera\n");
        // A manifest that does not parse leaves no manifest at all, and lookups find no entry.
        QVERIFY(!session->files().manifest());
        QVERIFY(!session->manifestEntry("s1e02"));
        // Restoring the original text parses again, and s1e01 is shipped once more.
        session->updateContents("slatebox.yaml", manifest);
        QVERIFY(session->isShipped("deliverables/s1e01/script.fountain"));
    }

    void baselineWithoutAClone()
    {
        // Without a clone, a file's baseline is its text as loaded, and later edits do not move
        // it.
        const auto session = makeSession();
        QCOMPARE(session->files().baseline("bible/world.md"),
                 std::optional<QString>("The harbour."));
        session->updateContents("bible/world.md", "edited");
        QCOMPARE(session->files().baseline("bible/world.md"),
                 std::optional<QString>("The harbour."));
        // An unknown path has no baseline, but the answer is still recorded in baselines().
        QCOMPARE(session->files().baseline("new.md"), std::nullopt);
        QVERIFY(session->files().baselines().contains("new.md"));
        QCOMPARE(session->files().baseline("characters/mara-quinn"), std::nullopt);

        QSignalSpy epoch(&session->files(), &ProjectFiles::baselineEpochChanged);
        // setBaseline replaces the baseline for that path until the next reset.
        session->files().setBaseline("bible/world.md", "saved");
        QCOMPARE(session->files().baseline("bible/world.md"), std::optional<QString>("saved"));
        // A reset clears every recorded baseline and raises the epoch by one. A baseline asked for
        // afterwards falls back to the loaded text.
        session->files().resetBaselines();
        QCOMPARE(epoch.count(), 1);
        QCOMPARE(session->files().baselineEpoch(), 1);
        QVERIFY(session->files().baselines().isEmpty());
        QCOMPARE(session->files().baseline("bible/world.md"),
                 std::optional<QString>("The harbour."));

        // Without a clone a requested baseline is there at once, and told.
        QSignalSpy changed(&session->files(), &ProjectFiles::baselineChanged);
        // The first request records the loaded text and raises baselineChanged once; a second
        // request for a recorded path raises nothing.
        session->files().requestBaseline("slatebox.yaml");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->files().baselines().value("slatebox.yaml"),
                 std::optional<QString>(manifest));
        session->files().requestBaseline("slatebox.yaml");
        QCOMPARE(changed.count(), 1);
    }

    void deletingAFolderWithoutAClone()
    {
        const auto session = makeSession(
            {"bible/world.md", "characters/mara-quinn/bio.md", "characters/mara-quinn/voice.yaml"});
        // The active tab and a dirty mark both sit inside the folder that is about to be deleted.
        session->setActiveTab("characters/mara-quinn/bio.md");
        session->updateContents("characters/mara-quinn/bio.md", "edited");
        session->updateContents("bible/world.md", "edited");
        // A sibling whose name starts with the folder's name stays.
        session->files().insertFile(file("characters/mara-quinn-2.md", "other"));

        // The deletion removes the folder and its descendants, closes their tabs, moves the active
        // tab to a remaining one and drops their dirty marks. Only the edit to world.md stays
        // dirty.
        session->deleteItem("characters/mara-quinn");
        for (const QString &path :
             QStringList{"characters/mara-quinn", "characters/mara-quinn/bio.md",
                         "characters/mara-quinn/photos/a.png"})
            QVERIFY2(!session->files().index().contains(path), qPrintable(path));
        // A path is treated as inside the folder only when it follows the folder name and a slash,
        // not when it merely starts with the folder's name.
        QVERIFY(session->files().index().contains("characters/mara-quinn-2.md"));
        QCOMPARE(session->openTabs(), QStringList{"bible/world.md"});
        QCOMPARE(session->activeTab(), std::optional<QString>("bible/world.md"));
        QCOMPARE(session->files().dirtyPaths(), QSet<QString>{"bible/world.md"});
        QVERIFY(SessionSections::paths(*session, "characters").isEmpty());

        // Deleting one file keeps its group, now childless.
        session->deleteItem("deliverables/s1e02/script.fountain");
        // The sample has three deliverables, and all three remain.
        QCOMPARE(SessionSections::paths(*session, "deliverables").size(), 3);
        QVERIFY(!session->files().index().contains("deliverables/s1e02/script.fountain"));
    }

    void deletingInsideAShippedDeliverableDoesNothing()
    {
        // Deleting a shipped folder or a file inside it raises no error and leaves both the index
        // and the tabs exactly as they were.
        const auto session = makeSession({"deliverables/s1e01/script.fountain"});
        const FileIndex before = session->files().index();
        session->deleteItem("deliverables/s1e01");
        session->deleteItem("deliverables/s1e01/script.fountain");
        QCOMPARE(session->files().index(), before);
        QCOMPARE(session->openTabs(), QStringList{"deliverables/s1e01/script.fountain"});
    }

    void deletingARefusedPathThrows_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("parent") << "../slatebox.yaml";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("repository") << ".git/config";
        QTest::newRow("empty") << "";
    }

    // Each refused path throws ProjectError before the index is touched: a path climbing out of
    // the project, an absolute path, a path inside .git, or an empty path.
    void deletingARefusedPathThrows()
    {
        QFETCH(QString, path);
        const auto session = makeSession();
        const FileIndex before = session->files().index();
        QVERIFY_THROWS_EXCEPTION(ProjectError, session->deleteItem(path));
        QCOMPARE(session->files().index(), before);
    }

    void revealWithoutACloneDoesNothing()
    {
        const auto session = makeSession();
        // The recorder captures every reveal request, so an empty list shows that nothing was
        // passed to a file manager.
        const RevealRecorder fileManager;
        session->revealInFinder("bible/world.md");
        QVERIFY(fileManager.revealed().isEmpty());
    }

    void sidebarUpkeep()
    {
        const auto session = makeSession();
        QSignalSpy sections(session.get(), &ProjectSession::sectionsChanged);
        // Inserting a file under a new character creates that character's group, sorted ahead of
        // mara-quinn, with one sectionsChanged.
        session->insertIntoSidebar(file("characters/ada-vale/bio.md"));
        QCOMPARE(sections.count(), 1);
        QCOMPARE(SessionSections::paths(*session, "characters"),
                 (QStringList{"characters/ada-vale", "characters/mara-quinn"}));
        // A path that no section covers changes nothing and notifies nobody.
        session->insertIntoSidebar(file("props/list.md"));
        QCOMPARE(sections.count(), 1);
        // Removing a path the sidebar shows raises sectionsChanged once; removing an unknown path
        // raises nothing.
        session->removeFromSidebar("characters/ada-vale");
        QCOMPARE(SessionSections::paths(*session, "characters"),
                 QStringList{"characters/mara-quinn"});
        QCOMPARE(sections.count(), 2);
        session->removeFromSidebar("nothing/here");
        QCOMPARE(sections.count(), 2);
        // Without a manifest node there is nothing to rebuild from.
        session->deleteItem("slatebox.yaml");
        // Deleting the manifest node leaves nothing to rebuild from, so the rebuild reports
        // failure.
        QVERIFY(!session->rebuildDeliverablesSection());
    }

    void assistantMessagesGoToTheActiveConversation()
    {
        const auto session = makeSession();
        // The conversation starts without a parent; setConversations hands it to the pane, which
        // becomes its QObject parent.
        auto *second = new AgentConversation();
        session->agentPane().setConversations(
            {session->agentPane().conversations().first(), second});
        QCOMPARE(second->parent(), &session->agentPane());
        session->agentPane().setActiveConversationId(second->id());
        // The assistant message goes to the active conversation, not the first one.
        session->appendAssistantMessage("Save failed: offline");
        QCOMPARE(second->messages().size(), 1);
        QVERIFY(second->messages().first().isAssistant());
        QCOMPARE(second->messages().first().text, QStringLiteral("Save failed: offline"));
        QVERIFY(session->agentPane().conversations().first()->messages().isEmpty());

        // An unknown active id falls back to the first conversation.
        session->agentPane().setActiveConversationId(QUuid::createUuid());
        QCOMPARE(session->agentPane().activeConversation(),
                 session->agentPane().conversations().first());
    }

    // Each row names the object that owns the field: the session itself, its files or the
    // agent pane's state.
    void propertiesNotifyOnceAndNotOnEqualValues_data()
    {
        // The owner column decides which object's meta-object is searched, so each property name
        // must match a Q_PROPERTY declared on that owner.
        QTest::addColumn<QByteArray>("owner");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        const QByteArray session = "session";
        const QByteArray files = "files";
        const QByteArray pane = "pane";
        QTest::newRow("title") << session << QByteArray("title") << QVariant("Other");
        QTest::newRow("slug") << session << QByteArray("slug") << QVariant("other");
        QTest::newRow("org") << session << QByteArray("org") << QVariant("other");
        QTest::newRow("type") << session << QByteArray("type")
                              << QVariant::fromValue(ProjectType::Film);
        QTest::newRow("sections") << session << QByteArray("sections")
                                  << QVariant::fromValue(QList<SidebarSection>{});
        QTest::newRow("files") << files << QByteArray("files") << QVariant::fromValue(FileIndex{});
        QTest::newRow("openTabs") << session << QByteArray("openTabs")
                                  << QVariant::fromValue(QStringList{"bible/world.md"});
        QTest::newRow("activeTab") << session << QByteArray("activeTab")
                                   << QVariant::fromValue(std::optional<QString>("x"));
        QTest::newRow("agentMode")
            << pane << QByteArray("agentMode") << QVariant::fromValue(AgentMode::Agent);
        QTest::newRow("agentAuto") << pane << QByteArray("agentAuto") << QVariant(false);
        QTest::newRow("agentModelId")
            << pane << QByteArray("agentModelId") << QVariant("claude-opus-5");
        QTest::newRow("activeConversationId") << pane << QByteArray("activeConversationId")
                                              << QVariant::fromValue(QUuid::createUuid());
        QTest::newRow("agentVisible") << pane << QByteArray("agentVisible") << QVariant(false);
        QTest::newRow("agentBusy") << pane << QByteArray("agentBusy") << QVariant(true);
        QTest::newRow("busyConversationId")
            << pane << QByteArray("busyConversationId")
            << QVariant::fromValue(std::optional<QUuid>(QUuid::createUuid()));
        QTest::newRow("agentActivity") << pane << QByteArray("agentActivity")
                                       << QVariant::fromValue(std::optional<QString>("Reading"));
        QTest::newRow("agentReasoning") << pane << QByteArray("agentReasoning")
                                        << QVariant::fromValue(std::optional<QString>("Hm"));
        QTest::newRow("liveThinkingCollapsed")
            << pane << QByteArray("liveThinkingCollapsed") << QVariant(true);
        QTest::newRow("expandedThoughts")
            << pane << QByteArray("expandedThoughts") << QVariant::fromValue(QSet<QString>{"k"});
        QTest::newRow("dirtyPaths")
            << files << QByteArray("dirtyPaths") << QVariant::fromValue(QSet<QString>{"a.md"});
        QTest::newRow("localURL") << session << QByteArray("localURL")
                                  << QVariant::fromValue(std::optional<QString>("/tmp/x"));
    }

    void propertiesNotifyOnceAndNotOnEqualValues()
    {
        QFETCH(QByteArray, owner);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        // The session starts with one open tab, so the openTabs and activeTab rows write values
        // that differ from the current ones.
        const auto session = makeSession({"slatebox.yaml"});
        QObject *object = session.get();
        if (owner == "files")
            object = &session->files();
        else if (owner == "pane")
            object = &session->agentPane();
        const QMetaObject *meta = object->metaObject();
        const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(property));
        QVERIFY(metaProperty.isValid());
        QVERIFY(metaProperty.hasNotifySignal());
        QSignalSpy spy(object, metaProperty.notifySignal());

        // Writing back the value just read must raise nothing.
        QVERIFY(metaProperty.write(object, metaProperty.read(object)));
        QCOMPARE(spy.count(), 0);
        // A new value notifies exactly once and reads back equal to what was written.
        QVERIFY(metaProperty.write(object, value));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(metaProperty.read(object), value);
        // Writing the same value a second time raises nothing more.
        QVERIFY(metaProperty.write(object, value));
        QCOMPARE(spy.count(), 1);
    }

    // The baseline epoch only grows: each reset tells once, and nothing outside sets it.
    void baselineEpochGrowsByOnePerReset()
    {
        const auto session = makeSession();
        QSignalSpy epoch(&session->files(), &ProjectFiles::baselineEpochChanged);
        // Each of the two resets raises one signal and adds one to the epoch, so it ends at 2.
        session->files().resetBaselines();
        session->files().resetBaselines();
        QCOMPARE(epoch.count(), 2);
        QCOMPARE(session->files().baselineEpoch(), 2);
    }

    // State kept by the files, the saver, the chat store and the agent turn is theirs to
    // change: each row's owner has the property, readable and with no way to write it from
    // outside.
    void stateOfItsOwnersIsNotWritable_data()
    {
        QTest::addColumn<QByteArray>("owner");
        QTest::addColumn<QByteArray>("property");
        QTest::newRow("isSaving") << QByteArray("saver") << QByteArray("isSaving");
        QTest::newRow("chatPersistTask") << QByteArray("chats") << QByteArray("chatPersistTask");
        QTest::newRow("lastChatPersist") << QByteArray("chats") << QByteArray("lastChatPersist");
        QTest::newRow("agentTask") << QByteArray("turn") << QByteArray("agentTask");
        QTest::newRow("diffHistoryCache") << QByteArray("turn") << QByteArray("diffHistoryCache");
        QTest::newRow("baselineEpoch") << QByteArray("files") << QByteArray("baselineEpoch");
    }

    void stateOfItsOwnersIsNotWritable()
    {
        QFETCH(QByteArray, owner);
        QFETCH(QByteArray, property);
        const auto session = makeSession();
        const QHash<QByteArray, QObject *> owners{{"saver", &session->saver()},
                                                  {"chats", &session->chatStore()},
                                                  {"turn", &session->agentTurn()},
                                                  {"files", &session->files()}};
        // An owner that is not in the table gives nullptr, and the check on the next line then
        // fails the row.
        QObject *object = owners.value(owner);
        QVERIFY(object);
        const QMetaObject *meta = object->metaObject();
        const int index = meta->indexOfProperty(property);
        QVERIFY2(index >= 0, property.constData());
        QVERIFY(meta->property(index).isReadable());
        QVERIFY2(!meta->property(index).isWritable(), property.constData());
        // Nor is it reachable under its name on the session, where a view would write it.
        QCOMPARE(session->metaObject()->indexOfProperty(property), -1);
    }

    // The turn and the chat store read the session's state until they are gone, so they go
    // first: the state (here the agent pane) is still whole when each is destroyed.
    void concernsGoBeforeTheSessionsState()
    {
        // Once the pane is destroyed, the QPointer turns null, so a concern's name is recorded
        // only if that concern is destroyed while the pane still exists.
        auto session = makeSession();
        QPointer<AgentPaneState> pane = &session->agentPane();
        QStringList destroyedWithPane;
        const auto track = [&](QObject &concern, const QString &name) {
            connect(&concern, &QObject::destroyed, [&destroyedWithPane, &pane, name] {
                if (pane)
                    destroyedWithPane.append(name);
            });
        };
        track(session->agentTurn(), "turn");
        track(session->chatStore(), "chats");
        session.reset();
        // The turn is destroyed before the chat store, and both go while the pane is still alive.
        QCOMPARE(destroyedWithPane, (QStringList{"turn", "chats"}));
    }

    void subtitleFollowsOrgAndSlug()
    {
        const auto session = makeSession();
        QSignalSpy subtitle(session.get(), &ProjectSession::windowSubtitleChanged);
        // setProperty returns true because org is a declared property.
        QVERIFY(session->setProperty("org", "gull"));
        // The slug is set to the value it already has, so the subtitle does not change and no
        // notice is raised.
        QVERIFY(session->setProperty("slug", "harbour"));
        // Only the change of org reached the subtitle.
        QCOMPARE(subtitle.count(), 1);
        QCOMPARE(session->windowSubtitle(), QStringLiteral("gull/harbour"));
    }
};

QTEST_GUILESS_MAIN(TestProjectSession)
#include "tst_ProjectSession.moc"
