// How two clones' versions of one file combine: the lock file by input hash, the manifest by
// deliverable slug, a shot list by scene and shot id, everything else by lines.
#include <QTest>

#include "core/project/LockFile.h"
#include "core/session/ProjectMerge.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a two-episode series manifest whose second deliverable's title is ferryTitle. The more
// text is appended after that title line, so any deliverables passed in land at the end of the
// list.
QString manifest(const QString &ferryTitle = u"The Ferry"_s, const QString &more = {})
{
    return u"type: series\n"
           u"title: Harbour Lights\n"
           u"deliverables:\n"
           u"  - slug: s1e01\n"
           u"    kind: episode\n"
           u"    title: Pilot\n"
           u"  - slug: s1e02\n"
           u"    kind: episode\n"
           u"    title: "_s +
           ferryTitle + u"\n"_s + more;
}

// One deliverable entry at the two-space indent manifest() uses, meant to be passed as its more
// argument.
QString deliverable(const QString &slug, const QString &title)
{
    return u"  - slug: %1\n    kind: episode\n    title: %2\n"_s.arg(slug, title);
}

// A shot entry indented to sit under a scene's shots key. Only the id and the duration vary, so
// two versions of one shot differ in the duration alone.
QString shot(const QString &id, int duration)
{
    return u"      - id: %1\n        duration: %2\n        intent: Wide on the quay\n"_s.arg(id)
        .arg(duration);
}

// A scene entry whose shots text is appended after its shots key, so that text must come from
// shot().
QString scene(const QString &id, const QString &shots)
{
    return u"  - id: %1\n    slugline: EXT. QUAY - NIGHT\n    shots:\n"_s.arg(id) + shots;
}

// The scenes follow a defaults block that no row changes.
QString shotList(const QString &scenes)
{
    return u"defaults:\n  video_model: seedance-2.5\nscenes:\n"_s + scenes;
}

} // namespace

class tst_ProjectMerge : public QObject {
    Q_OBJECT
private slots:
    void mergesByStructure_data();
    void mergesByStructure();
};

void tst_ProjectMerge::mergesByStructure_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("merged"); // null: a conflict

    const QString lock = u"slatebox.lock"_s;
    // A lock file with no pins, used as the base of the first three rows.
    const QString noPins = LockFile::serialize({});
    // Each side pins a different input hash, and the merge holds both, in the order
    // LockFile::serialize gives the combined pins.
    QTest::newRow("pins of different shots")
        << lock << noPins << LockFile::serialize({{u"aaa"_s, u"take-1"_s}})
        << LockFile::serialize({{u"bbb"_s, u"take-2"_s}})
        << LockFile::serialize({{u"aaa"_s, u"take-1"_s}, {u"bbb"_s, u"take-2"_s}});
    QTest::newRow("one shot pinned to different takes")
        << lock << noPins << LockFile::serialize({{u"aaa"_s, u"take-1"_s}})
        << LockFile::serialize({{u"aaa"_s, u"take-2"_s}}) << QString();
    // Both sides pin aaa to take-1, so they agree, and the pin that theirs adds for ccc joins it.
    QTest::newRow("one shot pinned to the same take")
        << lock << noPins << LockFile::serialize({{u"aaa"_s, u"take-1"_s}})
        << LockFile::serialize({{u"aaa"_s, u"take-1"_s}, {u"ccc"_s, u"take-3"_s}})
        << LockFile::serialize({{u"aaa"_s, u"take-1"_s}, {u"ccc"_s, u"take-3"_s}});
    // Ours drops aaa while theirs leaves aaa as it was in base, so the removal stands beside the
    // new pin theirs adds for bbb.
    QTest::newRow("a pin removed while another is added")
        << lock << LockFile::serialize({{u"aaa"_s, u"take-1"_s}}) << noPins
        << LockFile::serialize({{u"aaa"_s, u"take-1"_s}, {u"bbb"_s, u"take-2"_s}})
        << LockFile::serialize({{u"bbb"_s, u"take-2"_s}});
    // Here theirs changed the take for aaa, so the removal and the move collide.
    QTest::newRow("a pin moved on one side, removed on the other")
        << lock << LockFile::serialize({{u"aaa"_s, u"take-1"_s}}) << noPins
        << LockFile::serialize({{u"aaa"_s, u"take-2"_s}}) << QString();

    const QString yaml = u"slatebox.yaml"_s;
    // Both sides append a deliverable after s1e02, and the merge lists ours' s1e03 before theirs'
    // s1e04.
    QTest::newRow("new deliverables on both sides")
        << yaml << manifest() << manifest(u"The Ferry"_s, deliverable(u"s1e03"_s, u"Fog"_s))
        << manifest(u"The Ferry"_s, deliverable(u"s1e04"_s, u"Tide"_s))
        << manifest(u"The Ferry"_s,
                    deliverable(u"s1e03"_s, u"Fog"_s) + deliverable(u"s1e04"_s, u"Tide"_s));
    QTest::newRow("one deliverable's title both ways")
        << yaml << manifest() << manifest(u"Night Ferry"_s) << manifest(u"Last Ferry"_s)
        << QString();
    // A changed title in one entry and a new entry from the other side touch different
    // deliverables, so both changes are kept.
    QTest::newRow("a title renamed beside a new deliverable")
        << yaml << manifest() << manifest(u"Night Ferry"_s)
        << manifest(u"The Ferry"_s, deliverable(u"s1e03"_s, u"Fog"_s))
        << manifest(u"Night Ferry"_s, deliverable(u"s1e03"_s, u"Fog"_s));

    const QString shots = u"deliverables/s1e01/shots.yaml"_s;
    // A single scene sc01 holding one shot of duration 4, the base of several rows.
    const QString one = scene(u"sc01"_s, shot(u"sc01-sh01"_s, 4));
    // Two shots appended to the same scene by different sides both stay, with ours' sh02 ahead of
    // theirs' sh03.
    QTest::newRow("new shots at the end of one scene")
        << shots << shotList(one)
        << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 4) + shot(u"sc01-sh02"_s, 3)))
        << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 4) + shot(u"sc01-sh03"_s, 5)))
        << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 4) + shot(u"sc01-sh02"_s, 3) +
                                         shot(u"sc01-sh03"_s, 5)));
    // Ours sets sh01 to 6 and adds scene sc02, and theirs sets sh02 to 8. Each change touches a
    // different shot or scene, so all three land.
    QTest::newRow("different shots edited, one scene added")
        << shots << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 4) + shot(u"sc01-sh02"_s, 3)))
        << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 6) + shot(u"sc01-sh02"_s, 3)) +
                    scene(u"sc02"_s, shot(u"sc02-sh01"_s, 2)))
        << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 4) + shot(u"sc01-sh02"_s, 8)))
        << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 6) + shot(u"sc01-sh02"_s, 8)) +
                    scene(u"sc02"_s, shot(u"sc02-sh01"_s, 2)));
    QTest::newRow("one shot's duration both ways")
        << shots << shotList(one) << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 6)))
        << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 7))) << QString();
    // Theirs edits sc01-sh02, which ours removed, so that shot collides.
    QTest::newRow("a shot removed on one side, edited on the other")
        << shots << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 4) + shot(u"sc01-sh02"_s, 3)))
        << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 4)))
        << shotList(scene(u"sc01"_s, shot(u"sc01-sh01"_s, 4) + shot(u"sc01-sh02"_s, 9)))
        << QString();

    // Edits to the first and the last line of a four-line file combine into A, b, c, D.
    QTest::newRow("plain text by lines")
        << u"bible/world.md"_s << u"a\nb\nc\nd\n"_s << u"A\nb\nc\nd\n"_s << u"a\nb\nc\nD\n"_s
        << u"A\nb\nc\nD\n"_s;
    QTest::newRow("plain text, one line both ways")
        << u"bible/world.md"_s << u"a\nb\n"_s << u"x\nb\n"_s << u"y\nb\n"_s << QString();
    // Outside a deliverable's folder a shots.yaml is plain text: both insertions collide.
    QTest::newRow("a shot list elsewhere is text")
        << u"bible/shots.yaml"_s << shotList(one)
        << shotList(one + scene(u"sc02"_s, shot(u"sc02-sh01"_s, 2)))
        << shotList(one + scene(u"sc03"_s, shot(u"sc03-sh01"_s, 2))) << QString();
}

// A null expected text requires mergeFile to return no value, and the failure message then shows
// the text it merged instead. Otherwise the result must match the expected text exactly, including
// order and indentation.
void tst_ProjectMerge::mergesByStructure()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, merged);
    const std::optional<QString> result = ProjectMerge::mergeFile(path, base, ours, theirs);
    if (merged.isNull()) {
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
    } else {
        QVERIFY(result);
        QCOMPARE(*result, merged);
    }
}

QTEST_GUILESS_MAIN(tst_ProjectMerge)
#include "tst_ProjectMerge.moc"
