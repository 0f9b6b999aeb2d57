/*
 * Qt Test cases for SourceEditor, driven through its text view, find bar and gutter as a user or a
 * session would drive them. Text set from outside must keep the caret and emit no textEdited. Once
 * bound to a session file, typed keys go straight into the session's file index and mark the path
 * dirty. The gutter diffs against a baseline that arrives later, so those checks poll with QTRY_
 * macros. Other cases cover the file's own line breaks, find and replace with case and regex
 * options, read-only keyboard use, find shortcuts from the find field, and a screenshot.
 */
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "core/session/SessionRepo.h"
#include "ui/editor/CodeTextView.h"
#include "ui/editor/LineNumberGutterView.h"
#include "ui/editor/SourceEditor.h"
#include "ui/editor/SourceFindBar.h"
#include "ui/support/Screenshots.h"
#include "ui/widgets/FindCommands.h"

using namespace Qt::StringLiterals;

namespace {

// Character offset of the view's cursor position, which is the selection end after a find.
int caret(const SourceEditor &editor)
{
    return editor.textView()->textCursor().position();
}

// Moving the position without KeepAnchor collapses any selection, so the caret is left bare at the
// offset.
void placeCaret(SourceEditor &editor, int position)
{
    QTextCursor cursor = editor.textView()->textCursor();
    cursor.setPosition(position);
    editor.textView()->setTextCursor(cursor);
}

// Qt returns line breaks inside selectedText as U+2029, so the tests compare only single-line
// selections.
QString selection(const SourceEditor &editor)
{
    return editor.textView()->textCursor().selectedText();
}

// Reads the find bar's status label, whose texts below are "1 of 3", "No matches" and "Invalid
// Pattern".
QString countText(const SourceEditor &editor)
{
    return editor.findBar()->findChild<QLabel *>(u"editor-find-count"_s)->text();
}

} // namespace

class tst_SourceEditor : public QObject {
    Q_OBJECT

private slots:
    // Rows: a longer text keeps caret 4; "one" is 3 characters long, so caret 10 is pulled back to
    // 3; an empty text leaves only 0.
    void outsideReplacementKeepsTheCaret_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("expected");
        QTest::newRow("longer text") << u"one two"_s << 4 << u"one two three"_s << 4;
        QTest::newRow("shorter text") << u"one two three"_s << 10 << u"one"_s << 3;
        QTest::newRow("emptied") << u"abc"_s << 2 << QString() << 0;
    }
    void outsideReplacementKeepsTheCaret()
    {
        QFETCH(QString, before);
        QFETCH(int, position);
        QFETCH(QString, after);
        QFETCH(int, expected);
        SourceEditor editor;
        editor.setText(before);
        placeCaret(editor, position);
        // The spy starts after the first setText, so it sees only the replacement, which must not
        // count as a user edit.
        QSignalSpy edits(&editor, &SourceEditor::textEdited);
        editor.setText(after);
        QCOMPARE(editor.textView()->toPlainText(), after);
        QCOMPARE(caret(editor), expected);
        QCOMPARE(edits.size(), 0);
    }

    void bindsToASessionFileAndItsBaseline()
    {
        SessionRepo repo;
        QVERIFY(repo.isValid());
        const auto session = repo.open();
        const QString world = u"bible/world.md"_s;
        SourceEditor editor;
        editor.resize(500, 300);
        editor.show();
        editor.bind(session.get(), world);
        QCOMPARE(editor.text(), u"# World\n\nA harbour town.\n"_s);
        QCOMPARE(editor.language(), SyntaxLanguage::Markdown);
        QVERIFY(editor.isEditable());
        // The committed text reaches the editor later than the working text, hence the polling
        // compare.
        QTRY_COMPARE(editor.baseline(), std::optional<QString>(u"# World\n\nA harbour town.\n"_s));

        // Typing reaches the session and marks the line against the committed text.
        placeCaret(editor, 9);
        // Offset 9 is the start of the third line: "# World" is 7 characters plus two line breaks.
        QTest::keyClicks(editor.textView(), u"Quiet. "_s);
        QCOMPARE(session->files().index().value(world).contents,
                 u"# World\n\nQuiet. A harbour town.\n"_s);
        // One text for both: the session reads the editor's store.
        QVERIFY(session->files().index().value(world).contents.isSharedWith(editor.text()));
        // A keystroke is enough to put the path on the session's dirty list.
        QVERIFY(session->files().dirtyPaths().contains(world));
        // The diff is computed later; wait for it before reading the marks.
        QTRY_VERIFY(!editor.gutter()->isDiffPending());
        QCOMPARE(editor.gutter()->diff().marks,
                 (QHash<qsizetype, LineDiff::Mark>{{3, LineDiff::Mark::Modified}}));

        // An agent edit from outside replaces the text and keeps the caret.
        const int before = caret(editor);
        session->updateContents(world, u"# World\n\nQuiet. A harbour town at dusk.\n"_s);
        QCOMPARE(editor.text(), u"# World\n\nQuiet. A harbour town at dusk.\n"_s);
        QCOMPARE(caret(editor), before);

        // Deleting the first line shows a deletion above the new first line.
        session->updateContents(world, u"\nQuiet.\n"_s);
        QTRY_VERIFY(editor.gutter()->diff().deletions.contains(0));
    }

    // Text typed just before the editor shows another file stays the first file's, though the
    // session reads it only afterwards.
    void rebindingKeepsTheTypedTextWithItsFile()
    {
        SessionRepo repo;
        QVERIFY(repo.isValid());
        const auto session = repo.open();
        const QString world = u"bible/world.md"_s;
        const QString other = u"bible/tone.md"_s;
        // Read before any typing, so the later compare shows that only "# " was added to this
        // file.
        const QString otherText = session->files().index().value(other).contents;
        QVERIFY(!otherText.isEmpty());
        SourceEditor editor;
        editor.show();
        editor.bind(session.get(), world);
        placeCaret(editor, 0);
        // These keys belong to world.md, though the next line switches the editor to another file
        // right away.
        QTest::keyClicks(editor.textView(), u"Old. "_s);
        editor.bind(session.get(), other);
        QCOMPARE(editor.text(), otherText);
        placeCaret(editor, 0);
        QTest::keyClicks(editor.textView(), u"# "_s);
        // Each file got only its own prefix, not the other's.
        QCOMPARE(session->files().index().value(world).contents,
                 u"Old. # World\n\nA harbour town.\n"_s);
        QCOMPARE(session->files().index().value(other).contents, u"# "_s + otherText);
    }

    // The view's document keeps one paragraph per line whatever ended it; the session must
    // still receive the file's own line breaks, and only the line that was typed in changes.
    void typingKeepsTheFileLineBreaks_data()
    {
        // Positions count each line break as one character, as the view does, whatever bytes end
        // the line in the file.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<qsizetype>("changedLine");
        QTest::newRow("crlf") << QByteArray("# Notes\r\n\r\nOne.\r\nTwo.\r\n") << 10 << u"X"_s
                              << u"# Notes\r\n\r\nOXne.\r\nTwo.\r\n"_s << qsizetype(3);
        // A lone "\r" ends a line in the diff as it does in the editor.
        QTest::newRow("lone cr") << QByteArray("# Notes\r\rOne.\rTwo.") << 10 << u"X"_s
                                 << u"# Notes\r\rOXne.\rTwo."_s << qsizetype(3);
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\r\n") << 5 << u"X"_s
                               << u"a\r\nb\ncX\rd\r\n"_s << qsizetype(3);
        QTest::newRow("new crlf line") << QByteArray("one\r\ntwo\r\n") << 3 << u"\n"_s
                                       << u"one\r\n\r\ntwo\r\n"_s << qsizetype(2);
        QTest::newRow("no break") << QByteArray("single") << 6 << u"!"_s << u"single!"_s
                                  << qsizetype(1);
    }
    void typingKeepsTheFileLineBreaks()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, position);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(qsizetype, changedLine);
        const QString path = u"bible/notes.md"_s;
        // Starts from the default project and adds the test file under its own path with the raw
        // bytes of the row.
        QMap<QString, QByteArray> files = SessionRepo::defaultProject();
        files.insert(path, file);
        SessionRepo repo(files);
        QVERIFY(repo.isValid());
        const auto session = repo.open();
        SourceEditor editor;
        editor.resize(500, 300);
        editor.show();

        // Opening, and binding again, write nothing back.
        editor.bind(session.get(), path);
        // A second bind to the same path must be a no-op for the session, like the first.
        editor.bind(session.get(), path);
        // Unchanged contents and an empty dirty list show that opening did not rewrite "\r" or
        // "\r\n" as "\n".
        QCOMPARE(session->files().index().value(path).contents, QString::fromUtf8(file));
        QVERIFY(session->files().dirtyPaths().isEmpty());
        // The editor reports the file's breaks too, not the view's normalised ones.
        QCOMPARE(editor.text(), QString::fromUtf8(file));

        placeCaret(editor, position);
        // A newline is sent as a Return key press rather than as typed text.
        if (typed == u"\n"_s)
            QTest::keyClick(editor.textView(), Qt::Key_Return);
        else
            QTest::keyClicks(editor.textView(), typed);
        QCOMPARE(session->files().index().value(path).contents, expected);
        QCOMPARE(editor.text(), expected);

        // The gutter compares against the committed text with the same line breaks.
        QTRY_COMPARE(editor.baseline(), std::optional<QString>(QString::fromUtf8(file)));
        QTRY_VERIFY(!editor.gutter()->isDiffPending());
        // A new line counts as added; typing within a line counts as modified.
        const LineDiff::Mark mark =
            typed == u"\n"_s ? LineDiff::Mark::Added : LineDiff::Mark::Modified;
        QCOMPARE(editor.gutter()->diff().marks,
                 (QHash<qsizetype, LineDiff::Mark>{{changedLine, mark}}));
    }

    // Case-insensitive "cat" matches at 0 ("Cat"), 4 ("cat") and 12 ("CAT"); "car" at 8 never
    // matches it.
    void findsWithCaseAndRegularExpressions()
    {
        SourceEditor editor;
        editor.show();
        editor.setText(u"Cat cat\ncar CAT"_s);
        editor.performFindAction(FindCommands::ShowFindInterface);
        QVERIFY(editor.findBar()->isVisible());
        QVERIFY(!editor.findBar()->isReplaceShown());

        // Setting the query selects the first match from the start without a separate find step.
        editor.findBar()->setQuery(u"cat"_s);
        QCOMPARE(selection(editor), u"Cat"_s);
        QCOMPARE(countText(editor), u"1 of 3"_s);
        editor.performFindAction(FindCommands::NextMatch);
        // The second match spans 4 to 7, and the caret sits at its end.
        QCOMPARE(caret(editor), 7);
        editor.performFindAction(FindCommands::NextMatch);
        QCOMPARE(selection(editor), u"CAT"_s);
        editor.performFindAction(FindCommands::NextMatch); // wraps around
        // After the last match, next wraps to the first, "Cat", ending at 3.
        QCOMPARE(caret(editor), 3);
        editor.performFindAction(FindCommands::PreviousMatch); // and back
        QCOMPARE(selection(editor), u"CAT"_s);

        // Case sensitive leaves only "cat" at 4..7, which becomes the current and only match.
        editor.findBar()->findChild<QToolButton *>(u"editor-find-case"_s)->click();
        QCOMPARE(countText(editor), u"1 of 1"_s);
        QCOMPARE(caret(editor), 7);

        editor.findBar()->findChild<QToolButton *>(u"editor-find-regex"_s)->click();
        // With regex and case on, "ca[rt]" matches "cat" at 4 and "car" at 8 but not "Cat" or
        // "CAT".
        editor.findBar()->setQuery(u"ca[rt]"_s);
        QCOMPARE(countText(editor), u"1 of 2"_s); // the match grows in place
        QCOMPARE(selection(editor), u"cat"_s);
        editor.performFindAction(FindCommands::NextMatch);
        QCOMPARE(selection(editor), u"car"_s);
        editor.findBar()->setQuery(u"ca["_s);
        // An unparsable pattern shows its own status instead of a count.
        QCOMPARE(countText(editor), u"Invalid Pattern"_s);

        // Ctrl+E takes the selection as the query, escaped for a regular expression.
        editor.findBar()->setQuery(u"dog"_s);
        QCOMPARE(countText(editor), u"No matches"_s);
        placeCaret(editor, 0);
        // Selects from 0 to the end of the first word, "Cat".
        editor.textView()->moveCursor(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        editor.performFindAction(FindCommands::SetSearchString);
        QCOMPARE(editor.findBar()->query(), u"Cat"_s);
    }

    // Each replacement and each undo counts as one textEdited, and replacing is blocked once the
    // editor is not editable.
    void replacesOneMatchOrAllAsUndoableEdits()
    {
        SourceEditor editor;
        editor.show();
        editor.setText(u"name: Ada\nrole: lead\nname: Bo"_s);
        QSignalSpy edits(&editor, &SourceEditor::textEdited);
        editor.performFindAction(FindCommands::ShowReplaceInterface);
        QVERIFY(editor.findBar()->isReplaceShown());
        // Options are set directly here instead of through the toggle buttons.
        editor.findBar()->setOptions({.regularExpression = true, .caseSensitive = true});
        // "^" and "$" bind to line ends here: the first line's "name: Ada" matches though a line
        // break follows it.
        editor.findBar()->setQuery(u"^name: (\\w+)$"_s);
        editor.findBar()->setReplacement(u"who: $1"_s);

        // A single replace changes only the current match, the first line.
        editor.findBar()->findChild<QPushButton *>(u"editor-replace"_s)->click();
        QCOMPARE(editor.text(), u"who: Ada\nrole: lead\nname: Bo"_s);
        // After replacing, the next match is selected, ready for another replace.
        QCOMPARE(selection(editor), u"name: Bo"_s);
        QCOMPARE(edits.size(), 1);

        // The replacement is on the view's undo stack, so one undo restores the original text.
        editor.textView()->undo();
        QCOMPARE(editor.text(), u"name: Ada\nrole: lead\nname: Bo"_s);
        editor.findBar()->findChild<QPushButton *>(u"editor-replace-all"_s)->click();
        QCOMPARE(editor.text(), u"who: Ada\nrole: lead\nwho: Bo"_s);
        QCOMPARE(edits.size(), 3); // the replacement, its undo and the replace-all

        // A shipped file's text is not replaced.
        editor.setEditable(false);
        editor.findBar()->setQuery(u"who"_s);
        editor.findBar()->findChild<QPushButton *>(u"editor-replace-all"_s)->click();
        QCOMPARE(editor.text(), u"who: Ada\nrole: lead\nwho: Bo"_s);
    }

    // A shipped file's text takes no typing but is moved through, selected and copied with the
    // keyboard, with the caret shown.
    void readOnlyTextIsNavigatedAndSelectedWithTheKeyboard()
    {
        SourceEditor editor;
        editor.resize(400, 200);
        editor.setText(u"first line\nsecond line\nthird"_s);
        editor.setEditable(false);
        editor.show();
        // The window must be active for focus and key events to reach the view.
        QApplication::setActiveWindow(&editor);
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.textView()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), editor.textView());
        QVERIFY(editor.textView()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        // A non-zero cursor width keeps the caret drawn although typing is off.
        QVERIFY(editor.textView()->cursorWidth() > 0);

        placeCaret(editor, 0);
        // "first line\n" is 11 characters, so Down from 0 lands at the start of the second line.
        QTest::keyClick(editor.textView(), Qt::Key_Down);
        QCOMPARE(caret(editor), 11);
        // The anchor stays at 11, so Shift+Right and then Shift+End select 11..22, the whole
        // second line.
        QTest::keyClick(editor.textView(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(editor.textView(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(selection(editor), u"second line"_s);
        // A letter key is ignored while read-only; the text is unchanged.
        QTest::keyClick(editor.textView(), Qt::Key_X);
        QCOMPARE(editor.text(), u"first line\nsecond line\nthird"_s);

        QTest::keyClick(editor.textView(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(editor.textView()->textCursor().selectionStart(), 0);
        // Select all ends at the text's length, 28 characters.
        QCOMPARE(editor.textView()->textCursor().selectionEnd(), int(editor.text().size()));
        // Cleared first, so the compare proves that Ctrl+C copied the text.
        QApplication::clipboard()->clear();
        QTest::keyClick(editor.textView(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"first line\nsecond line\nthird"_s);

        // Made editable again, it types as before.
        editor.setEditable(true);
        placeCaret(editor, 0);
        // Key_X without Shift types a lower-case "x".
        QTest::keyClick(editor.textView(), Qt::Key_X);
        QCOMPARE(editor.text(), u"xfirst line\nsecond line\nthird"_s);
    }

    void findKeysInTheFindFieldReachTheEditor()
    {
        SourceEditor editor;
        editor.show();
        QApplication::setActiveWindow(&editor);
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.setText(u"ab ab"_s);
        // Ctrl+F in the text view opens the find bar and moves focus to its field.
        QTest::keyClick(editor.textView(), Qt::Key_F, Qt::ControlModifier);
        auto *field = editor.findBar()->findChild<QLineEdit *>(u"editor-find-field"_s);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, u"ab"_s);
        // Typing "ab" finds the first match at 0..2 as the query grows.
        QCOMPARE(caret(editor), 2);
        // Ctrl+G pressed in the field is handled as next match, moving to 3..5.
        QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(caret(editor), 5);
        // Shift+Return steps back to the previous match.
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(caret(editor), 2);
        // Escape hides the bar and gives focus back to the text view.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!editor.findBar()->isVisible());
        QCOMPARE(QApplication::focusWidget(), editor.textView());
    }

    // Every kind of mark, a wrapped modified line and the find bar with its replace row.
    void screenshot()
    {
        SourceEditor editor;
        editor.resize(520, 330);
        editor.setLanguage(SyntaxLanguage::Markdown);
        const QString wrapped = u"The ferry leaves at dawn, its horn carrying across the "
                                u"water while the harbour lights go out one by one."_s;
        editor.setText(u"# Harbour Lights\n\nA **quiet** town.\n"_s + wrapped +
                       u"\nNew line with `code`.\nLast line.\n"_s);
        // This baseline differs from the text in several ways at once: a line removed, lines
        // changed and lines added.
        editor.setBaseline(u"# Harbour Lights\nA removed line.\n\nA quiet town.\nThe ferry.\n"
                           u"Last line.\n"_s);
        editor.show();
        // The diff must be ready before capture, or the gutter would be drawn without marks.
        QTRY_VERIFY(!editor.gutter()->isDiffPending());
        placeCaret(editor, 20);
        editor.performFindAction(FindCommands::ShowReplaceInterface);
        editor.findBar()->setQuery(u"line"_s);
        // The test requires exactly two image paths from one capture.
        const QStringList paths = Screenshots::save(&editor, u"source-editor"_s);
        QCOMPARE(paths.size(), 2);
    }
};

// QTEST_MAIN makes main(); the moc include is needed because the test class with Q_OBJECT is in
// this .cpp file.
QTEST_MAIN(tst_SourceEditor)
#include "tst_SourceEditor.moc"
