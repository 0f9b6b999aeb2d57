/*
 * Checks CodeTextView as a widget on its own: its fixed setup, highlighting that follows the
 * chosen language, one band on the caret's line, undo and redo of typing, and the reporting of
 * find keys and menu commands. Each case builds a fresh view.
 */
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "ui/editor/CodeTextView.h"
#include "ui/editor/SyntaxPalette.h"
#include "ui/widgets/FindCommands.h"

using namespace Qt::StringLiterals;

namespace {

// The foreground the highlighter gave the character at `position` of the first line.
QColor colourAt(const CodeTextView &view, int position)
{
    // Only the first block is read, so callers must keep the probed character on the first line.
    const QTextBlock block = view.document()->firstBlock();
    QColor colour;
    // A later range that covers the position overwrites an earlier one; if none covers it, the
    // colour stays invalid and matches no palette colour.
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.start <= position && position < range.start + range.length)
            colour = range.format.foreground().color();
    }
    return colour;
}

} // namespace

class tst_CodeTextView : public QObject {
    Q_OBJECT

private slots:
    void isAFixedPitchWrappingPlainTextView()
    {
        CodeTextView view;
        QCOMPARE(view.objectName(), u"file-editor"_s);
        QVERIFY(!view.accessibleName().isEmpty());
        QVERIFY(QFontInfo(view.font()).fixedPitch());
        QCOMPARE(view.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(view.document()->documentMargin(), qreal(CodeTextView::TextInset));
        QVERIFY(view.isUndoRedoEnabled());
    }

    void languageChangeRecoloursTheWholeText()
    {
        CodeTextView view;
        view.setPlainText(u"# Title"_s);
        const SyntaxPalette palette = SyntaxPalette::fromPalette(view.palette());
        // Position 3 of "# Title" is the "i" of the heading's word.
        QCOMPARE(colourAt(view, 3), palette.color(SyntaxRole::Label));

        view.setLanguage(SyntaxLanguage::Markdown);
        QCOMPARE(colourAt(view, 3), palette.color(SyntaxRole::Blue));

        // Clearing the language has to recolour text that is already highlighted.
        view.setLanguage(std::nullopt);
        QCOMPARE(colourAt(view, 3), palette.color(SyntaxRole::Label));
    }

    void bandsTheCaretsLineOnly()
    {
        CodeTextView view;
        view.setPlainText(u"one\ntwo"_s);
        QTextCursor cursor = view.textCursor();
        // In "one\ntwo", positions 0 to 2 are "one", 3 is the line break and 4 starts "two", so 5
        // puts the caret inside the second line.
        cursor.setPosition(5);
        view.setTextCursor(cursor);
        const QList<QTextEdit::ExtraSelection> selections = view.extraSelections();
        QCOMPARE(selections.size(), 1);
        QCOMPARE(selections[0].cursor.position(), 5);
        QVERIFY(!selections[0].cursor.hasSelection());
        QVERIFY(selections[0].format.boolProperty(QTextFormat::FullWidthSelection));
        // The band is 18% opaque: 0.18 × 255 = 45.9, which qRound makes 46.
        QCOMPARE(selections[0].format.background().color().alpha(), qRound(0.18 * 255));
    }

    void undoesAndRedoesTyping()
    {
        CodeTextView view;
        view.show();
        QTest::keyClicks(&view, u"abc"_s);
        QCOMPARE(view.toPlainText(), u"abc"_s);
        // One undo removes all three characters, so the typing counts as a single undo step.
        view.undo();
        QCOMPARE(view.toPlainText(), QString());
        view.redo();
        QCOMPARE(view.toPlainText(), u"abc"_s);
    }

    void findKeysAndMenuCommandsAreReported_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<int>("action");
        QTest::newRow("Ctrl+F") << (Qt::CTRL | Qt::Key_F) << int(FindCommands::ShowFindInterface);
        QTest::newRow("Ctrl+Alt+F")
            << (Qt::CTRL | Qt::ALT | Qt::Key_F) << int(FindCommands::ShowReplaceInterface);
        QTest::newRow("Ctrl+G") << (Qt::CTRL | Qt::Key_G) << int(FindCommands::NextMatch);
        QTest::newRow("Ctrl+Shift+G")
            << (Qt::CTRL | Qt::SHIFT | Qt::Key_G) << int(FindCommands::PreviousMatch);
        QTest::newRow("Ctrl+E") << (Qt::CTRL | Qt::Key_E) << int(FindCommands::SetSearchString);
    }
    void findKeysAndMenuCommandsAreReported()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(int, action);
        CodeTextView view;
        view.show();
        // The window is made active and the view focused so that the key click reaches the view.
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        QSignalSpy reported(&view, &CodeTextView::textFinderActionRequested);
        QTest::keyClick(&view, key.key(), key.keyboardModifiers());
        QVERIFY(FindCommands::send(action));
        // Two reports are expected, one from the key click and one from FindCommands::send, and
        // each carries the row's action.
        QCOMPARE(reported.size(), 2);
        for (const QList<QVariant> &arguments : reported)
            QCOMPARE(arguments.at(0).toInt(), action);
        // None of the chords may type text into the view.
        QCOMPARE(view.toPlainText(), QString());
    }
};

QTEST_MAIN(tst_CodeTextView)
#include "tst_CodeTextView.moc"
