/*
 * Checks a three-way line merge against table cases, against the structure of its chunks and side
 * resolutions, and against GNU diff3 on random text triples. Table rows feed merge(), which
 * compares the marker text from withMarkers and the conflict count. The diff3 test writes each
 * triple to temporary files, runs diff3 with labels ours, base and theirs, and requires the same
 * merged text and conflict status. Random texts come from baseLines and edited, which share one
 * serial counter per round, so every fresh line is distinct from every other line in that round.
 */
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/editor/LineMerge.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The merged text in the form `diff3 -m -E` writes it, so expectations read like its output.
QString withMarkers(const LineMergeResult &result)
{
    // With an empty base label the ||||||| base section is left out, which is the form the table
    // rows and diff3's -E output use; conflictKeepsBothSidesAndTheBase shows that a named base
    // label brings the section back.
    return result.textWithMarkers(u"ours", {}, u"theirs");
}

// A random text of distinct lines, and a random edit of it: lines replaced, removed, inserted.
QStringList baseLines(QRandomGenerator &random)
{
    QStringList lines;
    // The count is 0 to 39, since the upper bound is exclusive. Zero lines gives an empty text.
    // Each line ends in a line feed and carries its index, so no two lines are equal.
    const int count = random.bounded(0, 40);
    for (int i = 0; i < count; ++i)
        lines << u"base %1\n"_s.arg(i);
    return lines;
}

// Fresh lines read "<side> <serial>", and serial is taken by reference and advanced for each one.
// Within a round, no fresh line can equal a base line or a line made for the other side.
QStringList edited(QStringList lines, QRandomGenerator &random, QStringView side, int &serial)
{
    // Zero to four edits, so some rounds leave the text unchanged.
    const int edits = random.bounded(0, 5);
    for (int e = 0; e < edits; ++e) {
        // The position runs from 0 to size inclusive so an insertion can append. A replacement or
        // removal at size does nothing, so fewer edits than drawn may take effect.
        const int at = int(random.bounded(lines.size() + 1));
        const QString fresh = u"%1 %2\n"_s.arg(side).arg(serial++);
        switch (random.bounded(3)) {
        case 0:
            if (at < lines.size())
                lines[at] = fresh;
            break;
        case 1:
            if (at < lines.size())
                lines.removeAt(at);
            break;
        default:
            lines.insert(at, fresh);
        }
    }
    return lines;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // Succeeds only if the file opens and the write reports every UTF-8 byte of the text.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

class tst_LineMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void conflictKeepsBothSidesAndTheBase();
    void eitherSideSettlesEveryConflict();
    void agreesWithGnuDiff3();
};

void tst_LineMerge::merge_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<int>("conflicts");

    const QString abc = u"a\nb\nc\n"_s;
    QTest::newRow("nothing changed") << abc << abc << abc << abc << 0;
    QTest::newRow("all empty") << QString() << QString() << QString() << QString() << 0;
    QTest::newRow("only ours changed") << abc << u"a\nB\nc\n"_s << abc << u"a\nB\nc\n"_s << 0;
    QTest::newRow("only theirs changed") << abc << abc << u"a\nb\nC\n"_s << u"a\nb\nC\n"_s << 0;
    QTest::newRow("the same change on both sides, once")
        << abc << u"a\nB\nc\n"_s << u"a\nB\nc\n"_s << u"a\nB\nc\n"_s << 0;
    QTest::newRow("changes apart are both taken")
        << u"1\n2\n3\n4\n5\n"_s << u"one\n2\n3\n4\n5\n"_s << u"1\n2\n3\n4\nfive\n"_s
        << u"one\n2\n3\n4\nfive\n"_s << 0;
    QTest::newRow("the same line changed two ways")
        << abc << u"a\nours\nc\n"_s << u"a\ntheirs\nc\n"_s
        << u"a\n<<<<<<< ours\nours\n=======\ntheirs\n>>>>>>> theirs\nc\n"_s << 1;
    QTest::newRow("neighbouring lines changed are a conflict, as in diff3")
        << abc << u"A\nb\nc\n"_s << u"a\nB\nc\n"_s
        << u"<<<<<<< ours\nA\nb\n=======\na\nB\n>>>>>>> theirs\nc\n"_s << 1;
    QTest::newRow("insertions at one place differ")
        << u"a\nc\n"_s << u"a\nb1\nc\n"_s << u"a\nb2\nc\n"_s
        << u"a\n<<<<<<< ours\nb1\n=======\nb2\n>>>>>>> theirs\nc\n"_s << 1;
    QTest::newRow("a line removed on one side, changed on the other")
        << abc << u"a\nc\n"_s << u"a\nB\nc\n"_s
        << u"a\n<<<<<<< ours\n=======\nB\n>>>>>>> theirs\nc\n"_s << 1;
    QTest::newRow("both sides add to an empty file differently")
        << QString() << u"x\n"_s << u"y\n"_s << u"<<<<<<< ours\nx\n=======\ny\n>>>>>>> theirs\n"_s
        << 1;
    QTest::newRow("a last line without a line break")
        << u"a\nb"_s << u"a\nb"_s << u"a\nB"_s << u"a\nB"_s << 0;
    QTest::newRow("a conflict in a last line without a line break")
        << u"a\nb"_s << u"a\nx"_s << u"a\ny"_s
        << u"a\n<<<<<<< ours\nx\n=======\ny\n>>>>>>> theirs\n"_s << 1;
    QTest::newRow("ours empties the file, theirs left it")
        << abc << QString() << abc << QString() << 0;
    QTest::newRow("CRLF lines merge like any other")
        << u"a\r\nb\r\nc\r\n"_s << u"A\r\nb\r\nc\r\n"_s << u"a\r\nb\r\nC\r\n"_s
        << u"A\r\nb\r\nC\r\n"_s << 0;
}

void tst_LineMerge::merge()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, merged);
    QFETCH(int, conflicts);

    const LineMergeResult result = LineMerge::merge3(base, ours, theirs);
    // The marker text is compared first, so a failure prints the whole merged text rather than
    // just a count.
    QCOMPARE(withMarkers(result), merged);
    QCOMPARE(result.conflictCount(), conflicts);
    QCOMPARE(result.hasConflicts(), conflicts > 0);
}

void tst_LineMerge::conflictKeepsBothSidesAndTheBase()
{
    const LineMergeResult result =
        LineMerge::merge3(u"a\nb\nc\n"_s, u"a\nours\nc\n"_s, u"a\ntheirs\nc\n"_s);
    // A chunk lists its conflict flag, the settled text for clean chunks, then ours, base and
    // theirs for conflicts. The middle line becomes one conflict between unchanged chunks before
    // and after it.
    const QList<LineMergeChunk> expected{
        {false, u"a\n"_s, {}, {}, {}},
        {true, {}, u"ours\n"_s, u"b\n"_s, u"theirs\n"_s},
        {false, u"c\n"_s, {}, {}, {}},
    };
    QCOMPARE(result.chunks, expected);
    // A named base label adds the ||||||| section holding the base line "b" between ours and
    // theirs.
    QCOMPARE(result.textWithMarkers(u"mine", u"before", u"agent"),
             u"a\n<<<<<<< mine\nours\n||||||| before\nb\n=======\ntheirs\n>>>>>>> agent\nc\n"_s);
}

void tst_LineMerge::eitherSideSettlesEveryConflict()
{
    const LineMergeResult result =
        LineMerge::merge3(u"1\n2\n3\n4\n5\n"_s, u"1\nx\n3\n4\ny\n"_s, u"1\nX\n3\n4\nY\n"_s);
    QCOMPARE(result.conflictCount(), 2);
    QCOMPARE(result.resolved(LineMergeSide::Ours), u"1\nx\n3\n4\ny\n"_s);
    QCOMPARE(result.resolved(LineMergeSide::Theirs), u"1\nX\n3\n4\nY\n"_s);
    // The plain text resolves every conflict to ours.
    QCOMPARE(result.text(), result.resolved(LineMergeSide::Ours));
}

// Random triples against GNU diff3: the same merged text, conflicts written alike. Lines are
// distinct within each text, so both tools' two-way diffs are the same and only the merge rules
// are compared.
void tst_LineMerge::agreesWithGnuDiff3()
{
    if (QStandardPaths::findExecutable(u"diff3"_s).isEmpty())
        QSKIP("GNU diff3 is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString basePath = dir.filePath(u"base"_s);
    const QString oursPath = dir.filePath(u"ours"_s);
    const QString theirsPath = dir.filePath(u"theirs"_s);
    // A fixed seed makes every run draw the same corpus, so a failing round can be reproduced from
    // its number.
    QRandomGenerator random(20261214);
    int conflicted = 0;
    for (int round = 0; round < 1000; ++round) {
        // The serial restarts each round; distinctness is only needed inside one triple.
        int serial = 0;
        const QStringList base = baseLines(random);
        QStringList ours = edited(base, random, u"ours", serial);
        // In one round of five, theirs is an exact copy of ours, which exercises identical changes
        // on both sides.
        const QStringList theirs =
            random.bounded(5) == 0 ? ours : edited(base, random, u"theirs", serial);
        // In one round of four, ours is edited again after theirs was drawn, so even a copied
        // theirs can diverge from it.
        if (random.bounded(4) == 0)
            ours = edited(ours, random, u"ours", serial);
        QVERIFY(writeFile(basePath, base.join(QString())));
        QVERIFY(writeFile(oursPath, ours.join(QString())));
        QVERIFY(writeFile(theirsPath, theirs.join(QString())));

        QProcess diff3;
        // diff3 takes the files as ours, base, theirs, and the -L labels in that same order, so
        // its markers read "ours" and "theirs" like withMarkers.
        diff3.start(u"diff3"_s, {u"-m"_s, u"-E"_s, u"-L"_s, u"ours"_s, u"-L"_s, u"base"_s, u"-L"_s,
                                 u"theirs"_s, oursPath, basePath, theirsPath});
        QVERIFY(diff3.waitForFinished());
        // diff3 exits with 0 for a clean merge and 1 for conflicts; anything higher is a failure,
        // and its error output is reported.
        QVERIFY2(diff3.exitCode() <= 1, diff3.readAllStandardError().constData());
        const LineMergeResult result =
            LineMerge::merge3(base.join(QString()), ours.join(QString()), theirs.join(QString()));
        const QString context = u"round %1\nbase:\n%2\nours:\n%3\ntheirs:\n%4"_s.arg(round).arg(
            base.join(QString()), ours.join(QString()), theirs.join(QString()));
        // The conflict status must match diff3's exit code; the context names the round and prints
        // the three texts.
        QVERIFY2(result.hasConflicts() == (diff3.exitCode() == 1), qPrintable(context));
        QCOMPARE(withMarkers(result), QString::fromUtf8(diff3.readAllStandardOutput()));
        conflicted += result.hasConflicts();
    }
    // The corpus must exercise both outcomes to mean anything.
    QVERIFY(conflicted > 100);
    QVERIFY(conflicted < 900);
}

QTEST_GUILESS_MAIN(tst_LineMerge)
#include "tst_LineMerge.moc"
