/*
 * Checks LineBreakText, which keeps a file's own line breaks ("\r\n", "\r" or "\n") while edits
 * arrive as a document sees them, with one character per break and U+2029 for a typed new line.
 * replace maps each edit into the file's text, gives new lines the file's first break and leaves
 * untouched breaks as they were. LineBreaks::toLineFeeds and lineCount serve as the reference:
 * once each break becomes "\n", the file must read the same as the document.
 */
#include <QRandomGenerator>
#include <QTest>

#include "core/editor/LineBreakText.h"
#include "core/editor/LineBreaks.h"

using namespace Qt::StringLiterals;

class tst_LineBreakText : public QObject {
    Q_OBJECT

private slots:
    // The break for typed lines is the first break found in the file, or "\n" when there is none;
    // a trailing "\r" counts as a lone CR.
    void typedLinesTakeTheFirstBreak_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << u"one line"_s << u"\n"_s;
        QTest::newRow("lf first") << u"a\nb\r\n"_s << u"\n"_s;
        QTest::newRow("crlf first") << u"a\r\nb\n"_s << u"\r\n"_s;
        QTest::newRow("lone cr first") << u"a\rb\r\n"_s << u"\r"_s;
        QTest::newRow("cr at the end") << u"a\r"_s << u"\r"_s;
    }
    void typedLinesTakeTheFirstBreak()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QCOMPARE(LineBreakText(file).lineBreak(), expected);
    }

    // Positions are document positions: a "\r\n" is one character there.
    void changesKeepTheBreaksAroundThem_data()
    {
        // The expected column is the whole file text after the edit.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("expected");
        // The document reads "a\nb\n", so position 3 falls just after "b", before the second
        // "\r\n".
        QTest::newRow("typed after a crlf")
            << u"a\r\nb\r\n"_s << 3 << 0 << u"X"_s << u"a\r\nbX\r\n"_s;
        QTest::newRow("typed at the start") << u"a\r\nb"_s << 0 << 0 << u"X"_s << u"Xa\r\nb"_s;
        QTest::newRow("typed at the end") << u"a\r\n"_s << 2 << 0 << u"X"_s << u"a\r\nX"_s;
        // U+2029 is how a document reports a new line; here it becomes the file's "\r\n".
        QTest::newRow("new line in a crlf file")
            << u"a\r\nb"_s << 1 << 0 << u"\u2029"_s << u"a\r\n\r\nb"_s;
        // In a CR file both "\n" and U+2029 in the inserted text become "\r".
        QTest::newRow("new lines in a cr file")
            << u"a\rb"_s << 2 << 0 << u"c\nd\u2029"_s << u"a\rc\rd\rb"_s;
        QTest::newRow("joined lines") << u"a\r\nb\r\nc"_s << 1 << 1 << QString() << u"ab\r\nc"_s;
        QTest::newRow("mixed breaks kept")
            << u"a\r\nb\nc\rd"_s << 5 << 0 << u"X"_s << u"a\r\nb\ncX\rd"_s;
        // The document reads "\n\nx"; position 3 is the end, and both the lone "\r" and the "\r\n"
        // before it are kept.
        QTest::newRow("cr before crlf") << u"\r\r\nx"_s << 3 << 0 << u"y"_s << u"\r\r\nxy"_s;
        // The edit covers all of "a\nb\nc" and retypes it with "X" added. Only the text that
        // differs is changed, so the existing "\r\n" and "\r" survive instead of becoming the
        // first break.
        QTest::newRow("run reported wider than the change")
            << u"a\r\nb\rc"_s << 0 << 5 << u"a\u2029bX\u2029c"_s << u"a\r\nbX\rc"_s;
        QTest::newRow("whole text replaced by itself")
            << u"a\r\nb\r"_s << 0 << 4 << u"a\u2029b\u2029"_s << u"a\r\nb\r"_s;
        QTest::newRow("everything removed") << u"a\r\nb"_s << 0 << 3 << QString() << QString();
        // A removal running past the end is clamped; here it takes "b" and the trailing "\r\n".
        QTest::newRow("removal reported past the end")
            << u"ab\r\n"_s << 1 << 9 << QString() << u"a"_s;
        QTest::newRow("removal past the end, no crlf") << u"ab"_s << 1 << 9 << QString() << u"a"_s;
        // With no CR in the file, a plain character swap is passed straight through.
        QTest::newRow("no carriage return") << u"a\nb\u00a0c"_s << 3 << 1 << u" "_s << u"a\nb c"_s;
    }
    void changesKeepTheBreaksAroundThem()
    {
        QFETCH(QString, file);
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, added);
        QFETCH(QString, expected);
        LineBreakText text(file);
        // replace reports whether the file text changed: the row that replaces the text with
        // itself returns false.
        QCOMPARE(text.replace(position, removed, added), expected != file);
        QCOMPARE(text.text(), expected);
    }

    // A lone "\r" and a "\n" brought together by an edit stay two breaks, as the document has
    // two lines there: the "\r" becomes a "\r\n".
    void aLoneCrAndALineFeedBroughtTogetherStayTwoBreaks_data()
    {
        // The columns match the previous data set.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("expected");
        // The document's "a", break, "b", break, "c".
        QTest::newRow("line between removed")
            << u"a\rb\nc"_s << 2 << 1 << QString() << u"a\r\n\nc"_s;
        // "\n" is the file's first break, so the typed one.
        QTest::newRow("new line typed after a lone cr")
            << u"x\ny\rz"_s << 4 << 0 << u"\u2029"_s << u"x\ny\r\n\nz"_s;
        // "\r" is the file's first break, so the typed one.
        QTest::newRow("new line typed before a lone lf")
            << u"a\rb\nc"_s << 3 << 0 << u"\u2029"_s << u"a\rb\r\n\nc"_s;
    }
    // Besides the file text, the file's line count must equal the count in the document after the
    // same edit.
    void aLoneCrAndALineFeedBroughtTogetherStayTwoBreaks()
    {
        QFETCH(QString, file);
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, added);
        QFETCH(QString, expected);
        LineBreakText text(file);
        // The reference document is the file with each break written as "\n".
        const QString document = LineBreaks::toLineFeeds(file);
        QVERIFY(text.replace(position, removed, added));
        QCOMPARE(text.text(), expected);
        QCOMPARE(LineBreaks::lineCount(text.text()),
                 LineBreaks::lineCount(QString(document).replace(position, removed, added)));
    }

    // Random edits anywhere in a file of mixed breaks, as the document reports them: the file's
    // lines always read as the document's. Positions are counted from wherever the last edit
    // ended, forwards or backwards, so edits jump about.
    void randomEditsKeepTheDocumentsLines()
    {
        // A fixed seed makes the 200 rounds repeatable.
        QRandomGenerator random(20261214);
        const QStringList breaks{u"\r\n"_s, u"\r"_s, u"\n"_s};
        for (int round = 0; round < 200; ++round) {
            QString file;
            for (int line = 0; line < 12; ++line)
                file += QString(QChar(u'a' + line)) + breaks[random.bounded(3)];
            LineBreakText text(file);
            QString document = LineBreaks::toLineFeeds(file); // the document's text, "\n" a break
            for (int edit = 0; edit < 20; ++edit) {
                // The position runs up to the document size inclusive.
                const int position = int(random.bounded(int(document.size()) + 1));
                // At most three characters are removed, and never past the end of the document.
                const int removed =
                    int(random.bounded(std::min<int>(3, int(document.size()) - position) + 1));
                QString added;
                // Zero to two characters are added, each either a typed new line or an "x".
                for (int i = int(random.bounded(3)); i > 0; --i)
                    added += random.bounded(2) ? u"\u2029"_s : u"x"_s;
                text.replace(position, removed, added);
                // The reference document gets the same edit with U+2029 written as "\n".
                document.replace(position, removed, QString(added).replace(u'\u2029', u'\n'));
                // Checked after every edit, so a wrong mapping is caught at the edit that caused
                // it.
                QCOMPARE(LineBreaks::toLineFeeds(text.text()), document);
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_LineBreakText)
#include "tst_LineBreakText.moc"
