/*
 * Checks how ProjectTree indexes sidebar sections by path, files new paths into the right section
 * and folder group, removes nodes by exact path and rebuilds the deliverables section from the
 * manifest, plus the code-point string order used for sorting. Each test copies the fixed tree
 * from sampleSections(), changes it through insertIntoSidebar or removeFromSidebar, and reads
 * results back through section() and paths(), so whole item orders compare as string lists. Each
 * data-driven test pairs a _data slot that adds rows with a slot of the same name that fetches and
 * checks them.
 */
#include <QStringList>
#include <QTest>

#include "core/base/CodePointOrder.h"
#include "core/project/ProjectTree.h"

namespace {

// Builds a leaf node with no display name and optional contents.
ProjectFile file(const QString &path, const QString &contents = QString())
{
    return ProjectFile(path, std::nullopt, contents);
}

// Builds a folder node with an explicit display name; the children are moved in.
ProjectFile group(const QString &path, const QString &name, QList<ProjectFile> children)
{
    return ProjectFile(path, name, QString(), std::move(children));
}

// Lists one level of nodes by path in list order, so tests check both membership and order;
// children are not visited.
QStringList paths(const QList<ProjectFile> &items)
{
    QStringList result;
    for (const ProjectFile &item : items)
        result.append(item.path);
    return result;
}

// Linear search by id; returns a pointer into the caller's list, or nullptr when no section
// matches, so it is valid only until that list changes.
const SidebarSection *section(const QList<SidebarSection> &sections, const QString &id)
{
    for (const SidebarSection &s : sections) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

// A series manifest listing one deliverable, s1e02, as season 1 number 2; the rebuild tests depend
// on it to keep the s1e02 folder listed.
const QString manifestText = QStringLiteral("type: series\n"
                                            "title: Harbour Lights\n"
                                            "deliverables:\n"
                                            "  - slug: s1e02\n"
                                            "    kind: episode\n"
                                            "    season: 1\n"
                                            "    number: 2\n");

// The tree the loader would make for a small series.
QList<SidebarSection> sampleSections()
{
    // Seven sections in a fixed order, with deliverables at index 4, which the
    // no-deliverables-section row removes by position; s1e02 carries an explicit S1E2: label
    // prefix.
    return {
        {"sources", "Project", {file("slatebox.yaml", manifestText), file("slatebox.lock")}},
        {"bible", "Bible", {file("bible/world.md")}},
        {"characters",
         "Characters",
         {group("characters/mara-quinn", "Mara Quinn", {file("characters/mara-quinn/bio.md")}),
          file("characters/index.md")}},
        {"locations",
         "Locations",
         {group("locations/pier", "Pier", {file("locations/pier/notes.md")})}},
        {"deliverables",
         "Deliverables",
         {ProjectFile("deliverables/s1e02", "S1E02", QString(),
                      {file("deliverables/s1e02/script.fountain")}, QStringLiteral("S1E2:"))}},
        {"rules", "Rules", {}},
        {"skills", "Skills", {}},
    };
}

} // namespace

class TestProjectTree : public QObject {
    Q_OBJECT

private slots:
    void indexHoldsEveryNode()
    {
        const QList<SidebarSection> sections = sampleSections();
        const FileIndex index = ProjectTree::index(sections);
        // Ten nodes, counting folders as well as their children: two project files, one bible
        // file, the mara-quinn folder with its bio plus index.md, the pier folder with its notes,
        // and s1e02 with its script.
        QCOMPARE(index.size(), 10);
        QVERIFY(index.value("characters/mara-quinn").isGroup());
        // The node was built without a name, yet the index entry reads back its last path piece as
        // the name.
        QCOMPARE(index.value("characters/mara-quinn/bio.md").name, QStringLiteral("bio.md"));
        QVERIFY(index.contains("deliverables/s1e02/script.fountain"));
    }

    void indexLaterNodeWins()
    {
        // Three nodes share one path; sections and nested children are visited in order, so the
        // last one reached, inside section b's folder, is kept.
        const QList<SidebarSection> sections{
            {"a", "A", {file("same.md", "first"), file("same.md", "second")}},
            {"b", "B", {group("g", "G", {file("same.md", "third")})}},
        };
        QCOMPARE(ProjectTree::index(sections).value("same.md").contents, QStringLiteral("third"));
    }

    void deliverablePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("slug"); // null: none
        QTest::addColumn<bool>("isFolder");
        // A path counts when its first non-empty piece is exactly deliverables; the slug is the
        // second piece, and only a two-piece path is the folder itself.
        QTest::newRow("folder") << "deliverables/s1e01"
                                << "s1e01" << true;
        QTest::newRow("file") << "deliverables/s1e01/script.fountain"
                              << "s1e01" << false;
        QTest::newRow("deep file") << "deliverables/s1e01/a/b.md"
                                   << "s1e01" << false;
        QTest::newRow("the deliverables folder") << "deliverables" << QString() << false;
        // Leading, trailing and doubled slashes give empty pieces that are ignored, leaving the
        // two pieces of a folder path.
        QTest::newRow("empty pieces dropped") << "/deliverables//s1e01/"
                                              << "s1e01" << true;
        QTest::newRow("case-sensitive") << "Deliverables/s1e01" << QString() << false;
        QTest::newRow("elsewhere") << "bible/deliverables/x" << QString() << false;
        QTest::newRow("empty") << "" << QString() << false;
    }

    void deliverablePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, slug);
        QFETCH(bool, isFolder);
        // A null slug cell stands for nullopt, so QString() rows expect no slug and every other
        // row expects that exact slug.
        QCOMPARE(ProjectTree::deliverableSlug(path),
                 slug.isNull() ? std::nullopt : std::optional<QString>(slug));
        QCOMPARE(ProjectTree::isDeliverableFolder(path), isFolder);
    }

    void insertIntoSidebar_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sectionId"); // null: nothing changes
        QTest::addColumn<QStringList>("items");

        // The section is re-sorted by code-point path order, which puts upper-case README.md ahead
        // of the lower-case manifest files.
        QTest::newRow("root file re-sorts the Project section")
            << "README.md"
            << "sources" << QStringList{"README.md", "slatebox.lock", "slatebox.yaml"};
        // The leading dot of the hidden folder sorts before any letter, so the scorecard lands
        // first.
        QTest::newRow("scorecard")
            << ".slatebox/scorecard.yaml"
            << "sources"
            << QStringList{".slatebox/scorecard.yaml", "slatebox.lock", "slatebox.yaml"};
        // Bible files go straight into the section with no folder groups, however deep their path.
        QTest::newRow("bible, flat at any depth")
            << "bible/a/b.md"
            << "bible" << QStringList{"bible/a/b.md", "bible/world.md"};
        QTest::newRow("skill") << ".slatebox/skills/x.md"
                               << "skills" << QStringList{".slatebox/skills/x.md"};
        QTest::newRow("rule") << ".slatebox/rules/x.md"
                              << "rules" << QStringList{".slatebox/rules/x.md"};
        QTest::newRow("loose character file")
            << "characters/a.md"
            << "characters"
            << QStringList{"characters/a.md", "characters/index.md", "characters/mara-quinn"};
        // A file in an unknown character folder creates that folder as a new group, which then
        // sorts between index.md and mara-quinn.
        QTest::newRow("new character folder takes its place by path")
            << "characters/jo-ash/bio.md"
            << "characters"
            << QStringList{"characters/index.md", "characters/jo-ash", "characters/mara-quinn"};
        // When the folder already exists the file goes inside it, and the section keeps its own
        // order, folder before index.md.
        QTest::newRow("existing group: section order kept")
            << "characters/mara-quinn/a.md"
            << "characters" << QStringList{"characters/mara-quinn", "characters/index.md"};
        QTest::newRow("uncovered root folder") << "props/x.md" << QString() << QStringList();
        QTest::newRow("other .slatebox file")
            << ".slatebox/other.yaml" << QString() << QStringList();
    }

    void insertIntoSidebar()
    {
        QFETCH(QString, path);
        QFETCH(QString, sectionId);
        QFETCH(QStringList, items);
        QList<SidebarSection> sections = sampleSections();
        ProjectTree::insertIntoSidebar(sections, file(path));
        // Rows with a null section id assert no change at all, comparing the whole list against a
        // fresh sample.
        if (sectionId.isNull()) {
            QCOMPARE(sections, sampleSections());
            return;
        }
        QCOMPARE(paths(section(sections, sectionId)->items), items);
        // The index must reach the new path even when it was placed inside a group.
        QVERIFY(ProjectTree::index(sections).contains(path));
    }

    void insertCreatesNamedNestedGroups()
    {
        QList<SidebarSection> sections = sampleSections();
        // The first insert creates an old-looks group inside mara-quinn; the second adds a file
        // beside it, so the group's children must be re-sorted.
        ProjectTree::insertIntoSidebar(sections, file("characters/mara-quinn/old-looks/photo.png"));
        ProjectTree::insertIntoSidebar(sections, file("characters/mara-quinn/a.md"));
        const ProjectFile mara = section(sections, "characters")->items.first();
        QCOMPARE(paths(mara.children),
                 QStringList({"characters/mara-quinn/a.md", "characters/mara-quinn/bio.md",
                              "characters/mara-quinn/old-looks"}));
        const ProjectFile looks = mara.children.last();
        // A created folder's name comes from its path piece, hyphens becoming spaces and words
        // capitalised.
        QCOMPARE(looks.name, QStringLiteral("Old Looks"));
        QCOMPARE(paths(looks.children), QStringList({"characters/mara-quinn/old-looks/photo.png"}));
    }

    void insertIntoMissingSectionAppendsIt()
    {
        QList<SidebarSection> sections;
        // Starting from no sections, each insert appends the section it needs, so sections appear
        // in insertion order with their usual titles.
        ProjectTree::insertIntoSidebar(sections, file("locations/pier/notes.md"));
        ProjectTree::insertIntoSidebar(sections, file("bible/world.md"));
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections.at(0).id, QStringLiteral("locations"));
        QCOMPARE(sections.at(0).title, QStringLiteral("Locations"));
        QCOMPARE(sections.at(0).items.first().name, QStringLiteral("Pier"));
        QCOMPARE(sections.at(1).title, QStringLiteral("Bible"));
    }

    void insertNewDeliverableFolder()
    {
        QList<SidebarSection> sections = sampleSections();
        // A new deliverable folder gets a derived name but, unlike the manifest-backed s1e02, no
        // label prefix.
        ProjectTree::insertIntoSidebar(sections, file("deliverables/a-promo/script.fountain"));
        const QList<ProjectFile> &items = section(sections, "deliverables")->items;
        QCOMPARE(paths(items), QStringList({"deliverables/a-promo", "deliverables/s1e02"}));
        QCOMPARE(items.first().name, QStringLiteral("A Promo"));
        QCOMPARE(items.first().labelPrefix, std::nullopt);
    }

    void removeFromSidebar()
    {
        QList<SidebarSection> sections = sampleSections();
        // Removing the pier folder's only file keeps the folder node, but with no children it no
        // longer counts as a group.
        ProjectTree::removeFromSidebar(sections, "locations/pier/notes.md");
        const ProjectFile pier = section(sections, "locations")->items.first();
        QCOMPARE(pier.path, QStringLiteral("locations/pier"));
        QVERIFY(!pier.isGroup());

        // Removing a folder path drops its whole subtree, so the bio file leaves the index too.
        ProjectTree::removeFromSidebar(sections, "characters/mara-quinn");
        QCOMPARE(paths(section(sections, "characters")->items),
                 QStringList({"characters/index.md"}));
        QVERIFY(!ProjectTree::index(sections).contains("characters/mara-quinn/bio.md"));

        // A path that is only a prefix of existing paths matches nothing, as removal compares
        // whole paths.
        ProjectTree::removeFromSidebar(sections, "characters/mara");
        QCOMPARE(section(sections, "characters")->items.size(), 1);
    }

    void removeEveryNodeWithThePath()
    {
        QList<SidebarSection> sections{
            {"a", "A", {file("x"), group("g", "G", {file("x"), file("y")}), file("x")}},
            {"b", "B", {file("x")}},
        };
        // Every node with the path goes, at top level and inside groups, in every section; a
        // section emptied this way stays in the list.
        ProjectTree::removeFromSidebar(sections, "x");
        QCOMPARE(paths(sections.at(0).items), QStringList({"g"}));
        QCOMPARE(paths(sections.at(0).items.first().children), QStringList({"y"}));
        QVERIFY(sections.at(1).items.isEmpty());
    }

    void rebuildAddsNewEntryAndUnlistedFolders()
    {
        QList<SidebarSection> sections = sampleSections();
        // The manifest gains an opening; an unlisted folder and a nested file were created.
        ProjectTree::removeFromSidebar(sections, "slatebox.yaml");
        ProjectTree::insertIntoSidebar(sections,
                                       file("slatebox.yaml", manifestText + "  - slug: open\n"
                                                                            "    kind: opening\n"
                                                                            "    title: Cold Open\n"
                                                                            "    season: 1\n"));
        // These add a folder the new entry names, a folder no entry names, and a nested folder
        // inside s1e02 that the rebuild flattens.
        ProjectTree::insertIntoSidebar(sections, file("deliverables/open/script.fountain"));
        ProjectTree::insertIntoSidebar(sections, file("deliverables/bonus/cut.md"));
        ProjectTree::insertIntoSidebar(sections, file("deliverables/s1e02/boards/b.md"));

        // The index is taken after the inserts, so it holds the changed manifest text and every
        // new file.
        QVERIFY(ProjectTree::rebuildDeliverablesSection(sections, ProjectTree::index(sections)));
        const SidebarSection &deliverables = *section(sections, "deliverables");
        QCOMPARE(deliverables.title, QStringLiteral("Deliverables"));
        // Folders named in the manifest come first, open then s1e02, and the unlisted bonus folder
        // follows them.
        QCOMPARE(paths(deliverables.items),
                 QStringList({"deliverables/open", "deliverables/s1e02", "deliverables/bonus"}));
        QCOMPARE(deliverables.items.at(0).name, QStringLiteral("Cold Open"));
        // A season with no number gives the prefix S1:, against S1E2: for season 1 number 2.
        QCOMPARE(deliverables.items.at(0).labelPrefix, QStringLiteral("S1:"));
        // Nested groups are flattened again, files sorted by path.
        QCOMPARE(
            paths(deliverables.items.at(1).children),
            QStringList({"deliverables/s1e02/boards/b.md", "deliverables/s1e02/script.fountain"}));
        const ProjectFile &bonus = deliverables.items.at(2);
        // An unlisted folder keeps its raw folder name, not a derived one, and has no prefix.
        QCOMPARE(bonus.name, QStringLiteral("bonus"));
        QCOMPARE(bonus.labelPrefix, std::nullopt);
        QCOMPARE(paths(bonus.children), QStringList({"deliverables/bonus/cut.md"}));
    }

    void rebuildKeepsEntryWithoutFiles()
    {
        QList<SidebarSection> sections = sampleSections();
        // With its only file gone, s1e02 still appears because the manifest lists it.
        ProjectTree::removeFromSidebar(sections, "deliverables/s1e02/script.fountain");
        QVERIFY(ProjectTree::rebuildDeliverablesSection(sections, ProjectTree::index(sections)));
        const QList<ProjectFile> &items = section(sections, "deliverables")->items;
        QCOMPARE(paths(items), QStringList({"deliverables/s1e02"}));
        QVERIFY(items.first().children.isEmpty());
    }

    void rebuildRefusesWithoutUsableManifest_data()
    {
        QTest::addColumn<QList<SidebarSection>>("sections");
        // Each with a stray folder that a rebuild would add.
        QList<SidebarSection> broken = sampleSections();
        ProjectTree::insertIntoSidebar(broken, file("deliverables/bonus/cut.md"));
        // The manifest is the first item of the Project section; this text has no type line, so it
        // cannot parse.
        broken[0].items[0] = file("slatebox.yaml", "title: no type\n");
        QTest::newRow("manifest does not parse") << broken;
        QList<SidebarSection> missing = sampleSections();
        ProjectTree::insertIntoSidebar(missing, file("deliverables/bonus/cut.md"));
        missing[0].items.removeFirst();
        QTest::newRow("no manifest") << missing;
        QList<SidebarSection> noSection = sampleSections();
        noSection.removeAt(4);
        QTest::newRow("no deliverables section") << noSection;
    }

    void rebuildRefusesWithoutUsableManifest()
    {
        QFETCH(QList<SidebarSection>, sections);
        const QList<SidebarSection> before = sections;
        QVERIFY(!ProjectTree::rebuildDeliverablesSection(sections, ProjectTree::index(sections)));
        // A refused rebuild must also leave every section as it was before the call.
        QCOMPARE(sections, before);
    }

    void codePointOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Each row must sort strictly a before b; upper-case Z is code point 0x5A and lower-case a
        // is 0x61.
        QTest::newRow("upper case first") << "Z"
                                          << "a";
        QTest::newRow("prefix first") << "looks"
                                      << "looks-notes.md";
        // Hyphen is 0x2D and dot is 0x2E, so looks-notes.md sorts before looks.md.
        QTest::newRow("hyphen before dot") << "looks-notes.md"
                                           << "looks.md";
        // As code points U+FFFD sorts first, but UTF-16 stores the astral character as a surrogate
        // pair whose first unit lies in 0xD800 to 0xDFFF, below 0xFFFD, so comparing raw UTF-16
        // units would reverse the order.
        QTest::newRow("private use before astral")
            << QString(QChar(0xFFFD)) << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("prefix before astral") << "a" << QString::fromUcs4(U"a\U0001F600");
    }

    void codePointOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Checks a strict order for each row: a before b, never b before a, and no string before
        // itself.
        QVERIFY(CodePointOrder::less(a, b));
        QVERIFY(!CodePointOrder::less(b, a));
        QVERIFY(!CodePointOrder::less(a, a));
    }
};

QTEST_GUILESS_MAIN(TestProjectTree)
#include "tst_ProjectTree.moc"
