/*
 * Tests the line-number gutter that sits beside a CodeTextView: its width, the change marks it
 * draws against a baseline text, how it splits wrapped lines, the current-line flag and the
 * delayed diff. Most tests build an Editor, set the text, hand the gutter a baseline, wait in
 * settle() until no diff is pending, then compare describe()'s one-word-per-fragment string with
 * the expected marks. Reading visibleFragments() before settle() returns would show the marks of
 * the previous diff.
 */
#include <optional>

#include <QSignalSpy>
#include <QTest>

#include "core/editor/LineBreaks.h"
#include "ui/editor/CodeTextView.h"
#include "ui/editor/LineNumberGutterView.h"

using namespace Qt::StringLiterals;
using Baseline = std::optional<QString>;

// Lets QTest data columns carry an optional baseline; an empty optional stands for a file with no
// baseline text, which the rows below expect to be marked as all added.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The fragments in view, one word each: the line number (or "·" for a wrapped line's later
// fragment), then "+" added, "~" modified, "^" removed lines above, "_" removed lines below.
QString describe(const QList<GutterFragment> &fragments)
{
    QStringList words;
    for (const GutterFragment &fragment : fragments) {
        // Only the first fragment of a line carries a number, so every later fragment of a wrapped
        // line prints as "·".
        QString word = fragment.lineNumber ? QString::number(*fragment.lineNumber) : u"·"_s;
        if (fragment.mark)
            word += fragment.mark == LineDiff::Mark::Added ? u"+"_s : u"~"_s;
        if (fragment.deletionAbove)
            word += u"^"_s;
        if (fragment.deletionBelow)
            word += u"_"_s;
        words << word;
    }
    return words.join(u' ');
}

// View is declared before gutter, so it is built first and &view is valid when the gutter is
// created; the gutter is a child of the view, so Qt deletes it with the view.
struct Editor {
    CodeTextView view;
    LineNumberGutterView *gutter = new LineNumberGutterView(&view);

    // The default width keeps short lines on one screen line; tests that pass 160 force long lines
    // to wrap.
    explicit Editor(int width = 400)
    {
        view.resize(width, 400);
        view.show();
    }

    // Returns false if the wait times out while a diff is still pending, which the callers turn
    // into a test failure.
    bool settle() const
    {
        return QTest::qWaitFor([this] { return !gutter->isDiffPending(); });
    }
};

QString lines(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << u"line %1"_s.arg(i);
    return list.join(u'\n');
}

} // namespace

class tst_LineNumberGutterView : public QObject {
    Q_OBJECT

private slots:
    void widthFollowsTheDigitsOfTheLineCount()
    {
        Editor editor;
        editor.view.setPlainText(lines(99));
        QCOMPARE(editor.gutter->width(), 36);
        QCOMPARE(editor.view.gutterWidth(), 36);

        editor.view.moveCursor(QTextCursor::End);
        QTest::keyClick(&editor.view, Qt::Key_Return);
        QCOMPARE(editor.gutter->width(), 44);
        QCOMPARE(editor.view.gutterWidth(), 44);

        QTest::keyClick(&editor.view, Qt::Key_Backspace);
        QCOMPARE(editor.gutter->width(), 36);
    }

    void marksChangesSinceTheBaseline_data()
    {
        QTest::addColumn<Baseline>("base");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unchanged") << Baseline(u"a\nb"_s) << u"a\nb"_s << u"1 2"_s;
        QTest::newRow("new file") << Baseline() << u"a\nb"_s << u"1+ 2+"_s;
        QTest::newRow("empty new file") << Baseline() << QString() << u"1"_s;
        QTest::newRow("modified and added")
            << Baseline(u"a\nr\nc"_s) << u"a\nx\ny\nc"_s << u"1 2~ 3+ 4"_s;
        QTest::newRow("first line deleted") << Baseline(u"x\na"_s) << u"a"_s << u"1^"_s;
        QTest::newRow("middle line deleted") << Baseline(u"a\nb\nc"_s) << u"a\nc"_s << u"1 2^"_s;
        QTest::newRow("last line deleted") << Baseline(u"a\nb"_s) << u"a"_s << u"1_"_s;
        QTest::newRow("empty last line added") << Baseline(u"a"_s) << u"a\n"_s << u"1 2+"_s;
        QTest::newRow("deletion below an empty last line")
            << Baseline(u"a\n\nb"_s) << u"a\n"_s << u"1 2_"_s;
    }
    // Marks come only after settle(), since setBaseline() starts the diff rather than finishing
    // it.
    void marksChangesSinceTheBaseline()
    {
        QFETCH(Baseline, base);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        Editor editor;
        editor.view.setPlainText(current);
        editor.gutter->setBaseline(base);
        QVERIFY(editor.settle());
        QCOMPARE(describe(editor.gutter->visibleFragments()), expected);
    }

    void wrappedLineHasBarsOnEveryFragmentAndOneNumber()
    {
        // At width 160 the thirty-word line wraps onto several screen lines.
        Editor editor(160);
        const QString longLine = u"word "_s.repeated(30);
        editor.view.setPlainText(u"a\n"_s + longLine + u"\nc"_s);
        editor.gutter->setBaseline(u"a\nb\nc"_s);
        QVERIFY(editor.settle());
        const QString described = describe(editor.gutter->visibleFragments());
        QVERIFY2(described.startsWith(u"1 2~ ·~ ·~"_s), qPrintable(described));
        QVERIFY2(described.endsWith(u"·~ 3"_s), qPrintable(described));
        QVERIFY(!described.contains(u"·~^"_s));
    }

    // The file keeps its own breaks; the marks land on the lines the editor shows whichever
    // break ends them.
    void marksFollowTheDocumentsLineBreaks_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        // A lone CR ends a line just as LF does, so "X" is the third line; a CRLF is one break,
        // not two.
        QTest::newRow("lone cr") << u"a\rb\rc\nd"_s << u"a\rb\rX\nd"_s << u"1 2 3~ 4"_s;
        QTest::newRow("crlf") << u"a\r\nb\r\nc"_s << u"a\r\nX\r\nc\r\nd"_s << u"1 2~ 3 4+"_s;
        QTest::newRow("cr removed above") << u"x\ra\rb"_s << u"a\rb"_s << u"1^ 2"_s;
        QTest::newRow("paragraph separator") << u"a\u2029b\nc"_s << u"a\u2029B\nc"_s << u"1 2~ 3"_s;
    }
    void marksFollowTheDocumentsLineBreaks()
    {
        QFETCH(QString, base);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        Editor editor;
        // Keeps the text's own line breaks, which the check below proves still give one block per
        // line counted by LineBreaks.
        editor.view.replaceSourceText(current);
        QCOMPARE(editor.view.blockCount(), LineBreaks::lineCount(current));
        editor.gutter->setBaseline(base);
        QVERIFY(editor.settle());
        QCOMPARE(describe(editor.gutter->visibleFragments()), expected);
    }

    // The line count the diff goes by is the document's, for every break it knows.
    void lineCountAgreesWithTheDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("lf") << u"a\nb\n"_s;
        QTest::newRow("crlf") << u"a\r\nb\r\n"_s;
        QTest::newRow("lone cr") << u"a\rb\r"_s;
        // Each row only asserts that the editor's block count equals LineBreaks::lineCount, so the
        // diff and the displayed lines number alike.
        QTest::newRow("cr before crlf") << u"\r\r\nx"_s;
        QTest::newRow("lf cr") << u"a\n\rb"_s;
        QTest::newRow("paragraph separator") << u"a\u2029b"_s;
        QTest::newRow("frame marks") << u"a\uFDD0b\uFDD1c"_s;
        QTest::newRow("line separator is no break") << u"a\u2028b"_s;
    }
    void lineCountAgreesWithTheDocument()
    {
        QFETCH(QString, text);
        // No Editor and no show(): the count comes from the document alone.
        CodeTextView view;
        view.replaceSourceText(text);
        QCOMPARE(qsizetype(view.blockCount()), LineBreaks::lineCount(text));
    }

    // Removed lines below a wrapped last line are marked under the line, not under its first
    // screen line.
    void deletionBelowAWrappedLastLineSitsAtItsLastFragment()
    {
        Editor editor(160);
        const QString longLine = u"word "_s.repeated(30);
        editor.view.setPlainText(u"a\n"_s + longLine);
        editor.gutter->setBaseline(u"a\n"_s + longLine + u"\nz"_s);
        QVERIFY(editor.settle());
        const QString described = describe(editor.gutter->visibleFragments());
        // The long line is unchanged, so its fragments are unmarked; the removed "z" puts one "_"
        // on its last fragment only.
        QVERIFY2(described.startsWith(u"1 2 · "_s), qPrintable(described));
        QVERIFY2(described.endsWith(u" ·_"_s), qPrintable(described));
        QCOMPARE(described.count(u'_'), 1);
    }

    // A baseline still being read is not a new file: nothing is marked until it comes.
    void marksNothingUntilTheBaselineIsKnown()
    {
        Editor editor;
        editor.view.setPlainText(u"a\nb"_s);
        // Before setBaseline() is ever called, settled text shows plain numbers with no marks.
        QVERIFY(editor.settle());
        QCOMPARE(describe(editor.gutter->visibleFragments()), u"1 2"_s);
        editor.gutter->setBaseline(std::nullopt);
        QVERIFY(editor.settle());
        QCOMPARE(describe(editor.gutter->visibleFragments()), u"1+ 2+"_s);
    }

    void currentLineFollowsTheCaret()
    {
        Editor editor;
        editor.view.setPlainText(u"a\nb\nc"_s);
        QTextCursor cursor = editor.view.textCursor();
        cursor.setPosition(2);
        editor.view.setTextCursor(cursor);
        QList<qsizetype> current;
        for (const GutterFragment &fragment : editor.gutter->visibleFragments()) {
            if (fragment.isCurrentLine)
                current << *fragment.lineNumber;
        }
        QCOMPARE(current, QList<qsizetype>{2});
    }

    void diffWaitsForTypingToPauseAndSkipsAnUnchangedPair()
    {
        Editor editor;
        editor.view.setPlainText(u"a"_s);
        editor.gutter->setBaseline(u"a"_s);
        QVERIFY(editor.settle());
        // Created after the first settle(), so the spy counts only diffs caused by the keystrokes
        // below.
        QSignalSpy diffs(editor.gutter, &LineNumberGutterView::diffChanged);

        editor.view.moveCursor(QTextCursor::End);
        QTest::keyClick(&editor.view, Qt::Key_Return);
        QTest::keyClick(&editor.view, Qt::Key_B);
        QVERIFY(editor.gutter->isDiffPending());
        QCOMPARE(describe(editor.gutter->visibleFragments()), u"1 2"_s);
        QVERIFY(editor.settle());
        // Two keystrokes led to a single diffChanged, so typing in quick succession is diffed
        // once.
        QCOMPARE(diffs.size(), 1);
        QCOMPARE(describe(editor.gutter->visibleFragments()), u"1 2+"_s);

        // Typed and taken back: the same pair as the last diff is not compared again.
        QTest::keyClick(&editor.view, Qt::Key_X);
        // Backspace restores "a\nb", the same baseline and text pair as the last diff, so no new
        // diffChanged is emitted.
        QTest::keyClick(&editor.view, Qt::Key_Backspace);
        QVERIFY(editor.settle());
        QCOMPARE(diffs.size(), 1);
    }
};

QTEST_MAIN(tst_LineNumberGutterView)
#include "tst_LineNumberGutterView.moc"
