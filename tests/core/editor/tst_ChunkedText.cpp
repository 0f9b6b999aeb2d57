/*
 * Checks ChunkedText, an editable text split into chunks, against a plain QString put through the
 * same edits. After every sequence of replace calls, toString, size and at must all agree with the
 * flat string. Edits past the end are expected to be clamped the way the flat model clamps them,
 * and long inserts must span several chunks.
 */
#include <algorithm>

#include <QRandomGenerator>
#include <QTest>

#include "core/editor/ChunkedText.h"

using namespace Qt::StringLiterals;

class tst_ChunkedText : public QObject {
    Q_OBJECT

private slots:
    // Each row: one edit of "harbour lights" after a first edit at `first`.
    void editsMatchAFlatText_data()
    {
        // The first edit inserts "-" at first; start, removed and added then describe the second
        // edit.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("added");
        QTest::newRow("typed before the last edit") << 10 << 3 << 0 << u"X"_s;
        QTest::newRow("typed after the last edit") << 2 << 12 << 0 << u"X"_s;
        QTest::newRow("removed across the last edit") << 7 << 4 << 6 << QString();
        QTest::newRow("replaced at the start") << 14 << 0 << 3 << u"the "_s;
        QTest::newRow("appended") << 0 << 15 << 0 << u"!"_s;
        QTest::newRow("removed past the end") << 5 << 12 << 99 << u"."_s;
        QTest::newRow("start past the end") << 5 << 99 << 1 << u"?"_s;
        QTest::newRow("longer than a chunk") << 3 << 8 << 1 << QString(5000, u'w') + u"end"_s;
        QTest::newRow("many chunks long") << 3 << 8 << 1 << QString(50000, u'w') + u"end"_s;
    }
    void editsMatchAFlatText()
    {
        QFETCH(int, first);
        QFETCH(int, start);
        QFETCH(int, removed);
        QFETCH(QString, added);
        const QString original = u"harbour lights"_s;
        ChunkedText text(original);
        QString flat = original;
        // The first edit is an insertion of one "-", so the second edit lands on a text that has
        // already been edited.
        text.replace(first, 0, u"-");
        flat.insert(first, u'-');
        text.replace(start, removed, added);
        // The reference clamps start and length to the text. For "start past the end", the text is
        // 15 long after the "-", so start 99 becomes 15, removed becomes min(1, 0) = 0, and "?" is
        // appended.
        const qsizetype clampedStart = std::min<qsizetype>(start, flat.size());
        flat.replace(clampedStart, std::min<qsizetype>(removed, flat.size() - clampedStart), added);
        QCOMPARE(text.toString(), flat);
        QCOMPARE(text.size(), flat.size());
        // Each character is also read through at(), not only through toString().
        for (qsizetype i = 0; i < flat.size(); ++i)
            QCOMPARE(text.at(i), flat.at(i));
    }

    // Typing, deleting and pasting at random places, as an editor does, keeps the text whole,
    // with edits that reach over several chunks.
    void aLongRunOfEditsKeepsTheText()
    {
        // A fixed seed makes the run repeat exactly, so a failure can be replayed.
        QRandomGenerator random(7);
        QString flat;
        // 2000 numbered lines make a text of about 19,000 characters, large enough to need many
        // chunks.
        for (int line = 0; line < 2000; ++line)
            flat += u"line "_s + QString::number(line) + u'\n';
        ChunkedText text(flat);
        for (int edit = 0; edit < 3000; ++edit) {
            // start runs from 0 to the current size inclusive, so appending at the very end is
            // covered.
            const qsizetype start = random.bounded(int(flat.size()) + 1);
            // One edit in three removes up to 39 characters. Of the rest, one in 60 removes up to
            // 8999 characters, reaching across chunks, and all others remove nothing.
            const qsizetype removed = random.bounded(3) == 0    ? random.bounded(40)
                                      : random.bounded(60) == 0 ? random.bounded(9000)
                                                                : 0;
            // One edit in 50 pastes up to 3999 characters; the rest type zero to two characters.
            const QString added = random.bounded(50) == 0 ? QString(random.bounded(4000), u'p')
                                                          : QString(random.bounded(3), u'k');
            text.replace(start, removed, added);
            // The removal is clamped to what lies after start, as the reference for ChunkedText's
            // own clamping; start itself never passes the end.
            flat.replace(start, std::min(removed, flat.size() - start), added);
        }
        QCOMPARE(text.size(), flat.size());
        QCOMPARE(text.toString(), flat);
        // Sampling every 97th character keeps the per-character check cheap on a long text.
        for (qsizetype i = 0; i < flat.size(); i += 97)
            QCOMPARE(text.at(i), flat.at(i));
    }

    void emptyText()
    {
        // A default-constructed text is empty.
        ChunkedText text;
        QCOMPARE(text.size(), 0);
        QVERIFY(text.toString().isEmpty());
        // Removing 5 characters from an empty text removes none, and the inserted "a" still lands.
        text.replace(0, 5, u"a");
        QCOMPARE(text.toString(), u"a"_s);
    }
};

QTEST_GUILESS_MAIN(tst_ChunkedText)
#include "tst_ChunkedText.moc"
