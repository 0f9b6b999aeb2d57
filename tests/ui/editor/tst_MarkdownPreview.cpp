/*
 * Tests the Markdown preview: its find bar over the rendered text, the Edit menu's find commands
 * routed through FindCommands, a find-bar screenshot, following links relative to the file's
 * folder, and its refusal to load images from disk. Find tests first call showFocused(), since
 * both the Ctrl+F key and FindCommands act on the focused widget. The find bar's widgets are found
 * by object name, so renaming them breaks these tests.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

#include "ui/agent/TranscriptTextView.h"
#include "ui/editor/MarkdownPreview.h"
#include "ui/support/LinkPoint.h"
#include "ui/support/Screenshots.h"
#include "ui/widgets/FindCommands.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QStringList)

class tst_MarkdownPreview : public QObject {
    Q_OBJECT

private slots:
    void followsLinksFromTheFilesFolder_data();
    void followsLinksFromTheFilesFolder();
    void readsNoImageFromDisk();
    void findsInTheRenderedText();
    void findCommandsReachTheFocusedPreview();
    void findBarScreenshot();
};

namespace {

// The selection is the current match, in rendered text, so the "#" of a heading never appears.
QString selection(const MarkdownPreview &preview)
{
    return preview.textCursor().selectedText();
}

// Gives an empty string when the count label is absent, so a comparison fails instead of
// dereferencing null.
QString countText(const MarkdownPreview &preview)
{
    auto *count = preview.findChild<QLabel *>(u"editor-find-count"_s);
    return count ? count->text() : QString();
}

// Rendered, "ferry" occurs four times in any case (heading, bold word, list item, last line) but
// twice in lower case, and "the" three times in any case; the find tests rely on these counts.
const QString ferryNotes = u"# The Ferry\n\nThe **ferry** leaves at dawn.\n\n"
                           u"- a Ferry horn\n- the harbour lights\n\nLast ferry home.\n"_s;

void showFocused(MarkdownPreview &preview)
{
    preview.resize(520, 320);
    preview.show();
    QApplication::setActiveWindow(&preview);
    // A failed QVERIFY here returns from this helper only; the test itself goes on.
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    preview.setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), &preview);
}

} // namespace

// Ctrl+F opens the find bar over the rendered text (never its replace row); typing, Return,
// Ctrl+G and Shift+Return step through the matches of the rendered words, wrapping around;
// Escape closes it and gives the text its focus back.
void tst_MarkdownPreview::findsInTheRenderedText()
{
    MarkdownPreview preview;
    preview.setText(ferryNotes);
    showFocused(preview);

    QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
    auto *bar = preview.findChild<QWidget *>(u"editor-find"_s);
    auto *field = preview.findChild<QLineEdit *>(u"editor-find-field"_s);
    QVERIFY(bar && field);
    QVERIFY(bar->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // The preview is searched only, so the replace field exists but stays hidden.
    QVERIFY(!preview.findChild<QWidget *>(u"editor-replace-field"_s)->isVisible());
    // The bar does not cover the text's first line.
    QVERIFY(preview.viewport()->geometry().top() >= bar->geometry().bottom());

    QTest::keyClicks(field, u"ferry"_s);
    // Search starts case-insensitive, so the first match is the heading's "Ferry".
    QCOMPARE(selection(preview), u"Ferry"_s); // the heading, as rendered
    QCOMPARE(countText(preview), u"1 of 4"_s);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(selection(preview), u"ferry"_s);
    QCOMPARE(countText(preview), u"2 of 4"_s);
    QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(countText(preview), u"4 of 4"_s);
    // After the fourth match, Return wraps to the first; Shift+Return steps back.
    QTest::keyClick(field, Qt::Key_Return); // wraps around
    QCOMPARE(countText(preview), u"1 of 4"_s);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier); // and back
    QCOMPARE(countText(preview), u"4 of 4"_s);

    // Matching case leaves only the two lower-case "ferry" matches.
    preview.findChild<QToolButton *>(u"editor-find-case"_s)->click();
    QCOMPARE(countText(preview), u"2 of 2"_s);
    // The field now holds "ferryx", which nothing in the text matches.
    QTest::keyClicks(field, u"x"_s);
    QCOMPARE(countText(preview), u"No matches"_s);

    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), &preview);
    // While open, the bar pushes the viewport down; once closed, the viewport starts at the top of
    // the contents again.
    QCOMPARE(preview.viewport()->geometry().top(), preview.contentsRect().top());
}

// The Edit menu reaches the preview as it reaches the source editor: through the focused
// widget's text-finder slot. "Use Selection for Find" takes the selected rendered text.
void tst_MarkdownPreview::findCommandsReachTheFocusedPreview()
{
    MarkdownPreview preview;
    preview.setText(ferryNotes);
    showFocused(preview);

    // Selects "harbour" in the rendered document so SetSearchString takes it as the search string.
    QTextCursor word = preview.document()->find(u"harbour"_s);
    QVERIFY(!word.isNull());
    preview.setTextCursor(word);
    QVERIFY(FindCommands::send(FindCommands::SetSearchString));
    // Even the replace command opens only the find row in the preview.
    QVERIFY(FindCommands::send(FindCommands::ShowReplaceInterface));
    auto *bar = preview.findChild<QWidget *>(u"editor-find"_s);
    QVERIFY(bar && bar->isVisible());
    QVERIFY(!preview.findChild<QWidget *>(u"editor-replace-field"_s)->isVisible());
    QCOMPARE(preview.findChild<QLineEdit *>(u"editor-find-field"_s)->text(), u"harbour"_s);
    QCOMPARE(countText(preview), u"1 match"_s);

    // The find field took the focus, so the preview is focused again for NextMatch to reach it
    // through the focused widget.
    preview.setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), &preview);
    preview.findChild<QLineEdit *>(u"editor-find-field"_s)->setText(u"the"_s);
    QVERIFY(FindCommands::send(FindCommands::NextMatch));
    const int first = preview.textCursor().selectionStart();
    QVERIFY(FindCommands::send(FindCommands::NextMatch));
    QVERIFY(preview.textCursor().selectionStart() != first);
    QVERIFY(FindCommands::send(FindCommands::PreviousMatch));
    QCOMPARE(preview.textCursor().selectionStart(), first);

    // A new rendering (an agent's edit) counts again.
    preview.setText(ferryNotes + u"\nThe end.\n"_s);
    // The appended "The end." adds a fourth "the", and the count is updated without further
    // typing.
    QCOMPARE(countText(preview), u"4 matches"_s);
}

void tst_MarkdownPreview::findBarScreenshot()
{
    MarkdownPreview preview;
    preview.setText(ferryNotes);
    showFocused(preview);
    QVERIFY(FindCommands::send(FindCommands::ShowFindInterface));
    preview.findChild<QLineEdit *>(u"editor-find-field"_s)->setText(u"ferry"_s);
    // The test expects Screenshots::save to return two entries for one capture.
    QCOMPARE(Screenshots::save(&preview, u"markdown-preview-find"_s).size(), 2);
}

// With the folder "bible", "../characters/mara.md" resolves to "characters/mara.md" and "world.md"
// to "bible/world.md"; a web URL goes to the link opener; a path that climbs out of the project
// and an smb: link make no request but show a note.
void tst_MarkdownPreview::followsLinksFromTheFilesFolder_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("note");
    QTest::newRow("sibling folder")
        << u"../characters/mara.md"_s << QStringList{u"file characters/mara.md"_s} << QString();
    QTest::newRow("same folder") << u"world.md"_s << QStringList{u"file bible/world.md"_s}
                                 << QString();
    QTest::newRow("web") << u"https://127.0.0.1/x"_s << QStringList{u"open https://127.0.0.1/x"_s}
                         << QString();
    QTest::newRow("out of the project")
        << u"../../x.md"_s << QStringList() << u"Links outside the project are not opened."_s;
    QTest::newRow("smb") << u"smb://host/share"_s << QStringList()
                         << u"Links to smb: are not opened."_s;
}

// A project file's links follow the transcript's rules, relative ones from the file's folder.
void tst_MarkdownPreview::followsLinksFromTheFilesFolder()
{
    QFETCH(QString, href);
    QFETCH(QStringList, requests);
    QFETCH(QString, note);
    MarkdownPreview preview;
    preview.resize(500, 300);
    preview.setFolder(u"bible"_s);
    preview.setCloneRoot(u"/clones/harbour"_s);
    QStringList received;
    // Both openers log their requests as text so the whole list can be compared with the data
    // column.
    preview.setLinkOpener([&](const QUrl &url) { received << u"open "_s + url.toString(); });
    preview.setFileOpener([&](const QString &path) { received << u"file "_s + path; });
    preview.setText(u"# Notes\n\nSee [the link]("_s + href + u") first."_s);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // Hides any tooltip left from earlier, so the visibility check below sees only this click's
    // note.
    QToolTip::hideText();

    const QPoint point = linkPoint(preview, href);
    // A negative x means the link's text was not found in the rendered view.
    QVERIFY(point.x() >= 0);
    // Moving elsewhere first makes the move onto the link a real change of position, so the hover
    // is handled and the preview sets its tooltip.
    QTest::mouseMove(preview.viewport(), QPoint(1, 1));
    QTest::mouseMove(preview.viewport(), point);
    QVERIFY(!preview.toolTip().isEmpty());
    QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(received, requests);
    // Opened links show no tooltip note; refused links explain why in the tooltip.
    if (note.isEmpty())
        QVERIFY(!QToolTip::isVisible());
    else
        QVERIFY2(QToolTip::text().contains(note), qPrintable(QToolTip::text()));
}

void tst_MarkdownPreview::readsNoImageFromDisk()
{
    QTemporaryDir folder;
    // A real image is written to disk, so an invalid result can only come from the views refusing
    // the load, not from a missing file.
    QImage(4, 4, QImage::Format_RGB32).save(folder.filePath(u"still.png"_s));
    const QUrl still = QUrl::fromLocalFile(folder.filePath(u"still.png"_s));
    MarkdownPreview preview;
    QVERIFY(!preview.loadResource(QTextDocument::ImageResource, still).isValid());
    // The transcript view must refuse the same local image.
    TranscriptTextView transcript;
    QVERIFY(!transcript.loadResource(QTextDocument::ImageResource, still).isValid());
}

QTEST_MAIN(tst_MarkdownPreview)
#include "tst_MarkdownPreview.moc"
