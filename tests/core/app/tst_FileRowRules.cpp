/*
 * Tests the rules for a row of the project file tree: whether it holds an unsaved change, its
 * title and spoken name, the shipped lock, opening on click, and a path with its parent folders.
 * Two sample trees serve all the tests. containsDirty() first finds the asked-about node in one of
 * them, then asks FileRowRules about that node.
 */
#include <functional>

#include <QTest>

#include "core/app/FileRowRules.h"
#include "core/project/ProjectFile.h"

namespace {

// characters/mara/ holding bio.md and photos/face.png; a deliverable group "S1E2: The Ferry".
ProjectFile characterFolder()
{
    // The arguments are path, shown name, an empty third argument and children; ferry() adds a
    // fifth, the title prefix.
    ProjectFile photos(u"characters/mara/photos"_qs, u"photos"_qs, {},
                       {ProjectFile(u"characters/mara/photos/face.png"_qs)});
    return ProjectFile(u"characters/mara"_qs, u"Mara"_qs, {},
                       {ProjectFile(u"characters/mara/bio.md"_qs), photos});
}

ProjectFile ferry()
{
    return ProjectFile(u"deliverables/s1e02"_qs, u"The Ferry"_qs, {},
                       {ProjectFile(u"deliverables/s1e02/shots.yaml"_qs)}, u"S1E2:"_qs);
}

} // namespace

class tst_FileRowRules : public QObject {
    Q_OBJECT

private slots:
    void containsDirty_data()
    {
        QTest::addColumn<QStringList>("dirty");
        QTest::addColumn<QString>("nodePath");
        QTest::addColumn<bool>("expected");

        const QString folder = u"characters/mara"_qs;
        const QString photos = u"characters/mara/photos"_qs;
        const QString face = u"characters/mara/photos/face.png"_qs;
        QTest::newRow("nothing dirty") << QStringList() << folder << false;
        // A dirty file marks each folder above it, at every depth.
        QTest::newRow("deep file marks its folder") << QStringList{face} << folder << true;
        QTest::newRow("deep file marks the nested folder") << QStringList{face} << photos << true;
        QTest::newRow("deep file marks itself") << QStringList{face} << face << true;
        QTest::newRow("sibling does not mark the nested folder")
            << QStringList{u"characters/mara/bio.md"_qs} << photos << false;
        QTest::newRow("the folder's own path") << QStringList{folder} << folder << true;
        // characters/mara2 only shares text with characters/mara and marks nothing, so a path
        // counts by its place in the tree, not as a string prefix.
        QTest::newRow("a path that only shares the prefix")
            << QStringList{u"characters/mara2/bio.md"_qs} << folder << false;
        // gone.md sits under characters/mara by path but is not in the tree, so it marks nothing
        // either.
        QTest::newRow("a dirty path that is not in the tree")
            << QStringList{u"characters/mara/gone.md"_qs} << folder << false;
    }

    void containsDirty()
    {
        QFETCH(QStringList, dirty);
        QFETCH(QString, nodePath);
        QFETCH(bool, expected);
        const QSet<QString> dirtySet(dirty.cbegin(), dirty.cend());

        // Find the node in the sample tree, then ask about it.
        std::function<const ProjectFile *(const ProjectFile &)> find =
            [&](const ProjectFile &file) -> const ProjectFile * {
            // The search is depth-first: the node is tested before its children, and the first
            // match ends the search.
            if (file.path == nodePath)
                return &file;
            for (const ProjectFile &child : file.children) {
                if (const ProjectFile *hit = find(child))
                    return hit;
            }
            return nullptr;
        };
        const ProjectFile root = characterFolder();
        const ProjectFile *node = find(root);
        // Fails the row if nodePath is not in the sample tree.
        QVERIFY(node);
        QCOMPARE(FileRowRules::containsDirty(*node, dirtySet), expected);
    }

    void titleLockClickAndName()
    {
        const ProjectFile episode = ferry();
        // The title joins prefix and name with a space; without a prefix it is just the name.
        QCOMPARE(FileRowRules::title(episode), u"S1E2: The Ferry"_qs);
        QCOMPARE(FileRowRules::title(characterFolder()), u"Mara"_qs);
        QCOMPARE(FileRowRules::accessibleName(episode, true), u"S1E2: The Ferry, modified"_qs);
        QCOMPARE(FileRowRules::accessibleName(episode, false), u"S1E2: The Ferry"_qs);

        // The lock sits on the shipped deliverable's group, never on its files or on a
        // deliverable folder that has no files yet (drawn as a file).
        QVERIFY(FileRowRules::showsShippedLock(episode, true));
        QVERIFY(!FileRowRules::showsShippedLock(episode, false));
        QVERIFY(!FileRowRules::showsShippedLock(episode.children.first(), true));
        // A childless deliverable folder gets no lock even when shipped.
        QVERIFY(!FileRowRules::showsShippedLock(ProjectFile(u"deliverables/s1e03"_qs), true));

        // A group with files opens on click with the flag true. A folder with children does not
        // open with the flag false, but a childless entry does.
        QVERIFY(FileRowRules::opensOnClick(episode, true));
        QVERIFY(!FileRowRules::opensOnClick(characterFolder(), false));
        QVERIFY(FileRowRules::opensOnClick(ProjectFile(u"characters/empty"_qs), false));

        QCOMPARE(FileRowRules::shippedLockHelp(),
                 u"Shipped \u2014 read-only until you start a revision"_qs);
        QCOMPARE(FileRowRules::modifiedBadge(), u"M"_qs);
    }

    void pathAndAncestors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("root file") << u"script.fountain"_qs << QStringList{u"script.fountain"_qs};
        // The path comes first, then each parent out to the top, so a/b/c.md gives three entries.
        QTest::newRow("three deep")
            << u"a/b/c.md"_qs << QStringList{u"a/b/c.md"_qs, u"a/b"_qs, u"a"_qs};
        // An empty path gives an empty list, not a list with one empty entry.
        QTest::newRow("empty") << QString() << QStringList();
    }

    void pathAndAncestors()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QCOMPARE(FileRowRules::pathAndAncestors(path), expected);
    }
};

QTEST_GUILESS_MAIN(tst_FileRowRules)
#include "tst_FileRowRules.moc"
