/*
 * Qt Test cases for SyntaxHighlighter, which colours a QTextDocument by language. coloursOf
 * flattens a document to one foreground colour per character, with an invalid colour for each
 * block separator, so whole colourings compare as lists. Expected values come three ways: fixed
 * palette colours, a freshly highlighted copy of the text (freshColours), and roles computed
 * straight from SyntaxColoring (engineColours). Cases cover light and dark palettes, palette and
 * language changes, recolouring of lines above a front-matter edit, body edits limited to their
 * own line, and a null document. A seeded RandomEditor drives many cursor edits and undos, and
 * after each one the incremental colouring must equal a fresh pass.
 */
#include <QGuiApplication>
#include <QPalette>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "core/editor/SyntaxColoring.h"
#include "ui/editor/SyntaxHighlighter.h"

namespace {

// The foreground of every character of the document, block by block; a block separator counts
// as one character without a colour.
QList<QColor> coloursOf(const QTextDocument &document)
{
    // Each block adds block.length() entries, its characters plus its separator; entries no format
    // covers stay invalid.
    QList<QColor> colours;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        const qsizetype start = colours.size();
        // For "# T\nkey" the first block adds 4 entries, so index 4 is the "k" of the second line.
        colours.resize(start + block.length());
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            for (int i = range.start; i < range.start + range.length; ++i)
                colours[start + i] = range.format.foreground().color();
        }
    }
    return colours;
}

QList<QColor> freshColours(const QString &text, SyntaxLanguage language)
{
    QTextDocument document;
    document.setPlainText(text);
    // The highlighter is parented to the document and is deleted with it.
    new SyntaxHighlighter(&document, language);
    return coloursOf(document);
}

// The colours the line rules give for a whole text, in the highlighter's palette: what the
// document must show, separators without a colour.
QList<QColor> engineColours(const QString &text, SyntaxLanguage language,
                            const SyntaxPalette &palette)
{
    // One role per character, from the spans the line rules give for the whole text.
    const QList<SyntaxRole> roles =
        SyntaxColoring::roles(text.size(), SyntaxColoring::textSpans(text, language));
    QList<QColor> colours;
    for (qsizetype i = 0; i < text.size(); ++i)
        colours << (text[i] == u'\n' ? QColor() : palette.color(roles[i]));
    // The last block's separator, which coloursOf also counts.
    colours << QColor();
    return colours;
}

QString visible(QString text)
{
    // Puts a visible mark before each line break, so failure messages show where lines end.
    return text.replace(u'\n', QStringLiteral("⏎\n"));
}

// Where two colourings of the same text differ first, or -1.
qsizetype firstDifference(const QList<QColor> &a, const QList<QColor> &b)
{
    // Only the shared length is compared here; a longer list is handled below.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            return i;
    }
    // When one list is a prefix of the other, they differ at the shorter length.
    return a.size() == b.size() ? -1 : std::min(a.size(), b.size());
}

// Sets only the window and text colours; the text colour is what plain characters take, as the
// light and dark rows below expect.
QPalette appearance(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xf5, 0xf5, 0xf5));
    palette.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
    return palette;
}

// Lines the random documents and edits are made of: every rule, delimiters and fences.
const QStringList kMarkdownLines = {
    "# Title",
    "## **Scene** two",
    "####### no",
    "#x",
    "Plain text with `code` and **bold**.",
    "__under__ and *one*",
    "---",
    " --- ",
    "```",
    "```yaml",
    "- item: 3",
    "key: [1, 2.5]",
    "",
    "title: X # note",
    "a:b: c",
    "10:30",
    "**a*b**",
    "****",
    "`a` `b`",
};
// The same kinds of line for YAML documents and for front matter in Markdown.
const QStringList kYamlLines = {
    "version: 1",
    "pins:",
    "  \"H1\":",
    "    cas: \"C1\"",
    "- name: Ada # lead",
    "size: [1, 2.5, -3]",
    "# comment",
    "",
    "---",
    "a:b: c",
    "n: -4",
    "list: [a, [b]]",
};
// Includes line breaks and delimiter characters, so a typed run can split lines or open and close
// front matter.
const QString kTypedCharacters = QStringLiteral("#*_`-:[], 019.abc\n\n---");

// A fixed seed gives the same documents and edits each run, so a reported history can be replayed.
class RandomEditor {
public:
    explicit RandomEditor(quint32 seed)
        : m_random(seed)
    {
    }

    // A bound of zero or less yields 0 instead of calling bounded().
    int below(int bound) { return bound <= 0 ? 0 : int(m_random.bounded(bound)); }
    bool chance(int percent) { return below(100) < percent; }

    QString line(SyntaxLanguage language)
    {
        const QStringList &lines =
            language == SyntaxLanguage::Markdown ? kMarkdownLines : kYamlLines;
        return lines[below(int(lines.size()))];
    }

    // Half of the Markdown documents open with front matter: a delimiter (sometimes padded with
    // whitespace), 0 to 3 YAML lines, and usually a closing delimiter, then 1 to 14 body lines.
    QString document(SyntaxLanguage language)
    {
        QStringList lines;
        if (language == SyntaxLanguage::Markdown && chance(50)) {
            lines << (chance(80) ? "---" : " ---\t");
            for (int i = below(4); i > 0; --i)
                lines << line(SyntaxLanguage::Yaml);
            if (chance(85))
                lines << "---";
        }
        for (int i = 1 + below(14); i > 0; --i)
            lines << line(language);
        return lines.join(u'\n');
    }

    // One to four characters drawn from kTypedCharacters.
    QString typed()
    {
        QString text;
        for (int i = 1 + below(4); i > 0; --i)
            text += kTypedCharacters[below(int(kTypedCharacters.size()))];
        return text;
    }

    // One edit through a cursor, as typing, pasting, deleting and undoing do it; returns what it
    // did, for the failure message.
    QString edit(QTextDocument &document, SyntaxLanguage language)
    {
        QTextCursor cursor(&document);
        // characterCount includes the final paragraph separator, so minus 1 is the text length and
        // position lies in 0..length.
        const int length = document.characterCount() - 1;
        const int position = below(length + 1);
        const auto lineStart = [&](int blockNumber) {
            return document.findBlockByNumber(blockNumber).position();
        };
        switch (below(10)) {
        case 0: { // type a few characters
            const QString text = typed();
            cursor.setPosition(position);
            cursor.insertText(text);
            return QStringLiteral("insert %1 at %2").arg(visible(text)).arg(position);
        }
        case 1: { // delete a short range
            // Deletes 1 to 6 characters, clamped so the range never passes the end of the text.
            const int end = std::min(length, position + 1 + below(6));
            cursor.setPosition(position);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            return QStringLiteral("delete %1..%2").arg(position).arg(end);
        }
        case 2: { // replace a range
            // The range may be empty, which makes this a plain insertion.
            const int end = std::min(length, position + below(8));
            const QString text = typed();
            cursor.setPosition(position);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.insertText(text);
            return QStringLiteral("replace %1..%2 by %3").arg(position).arg(end).arg(visible(text));
        }
        case 3: { // insert whole lines
            const int block = below(document.blockCount() + 1);
            QString text = line(language) + u'\n';
            if (chance(30))
                text += line(language) + u'\n';
            // A block index equal to blockCount means after the last line; there the break moves
            // to the front, so "x\n" becomes "\nx".
            if (block == document.blockCount()) {
                cursor.movePosition(QTextCursor::End);
                text = u'\n' + text.chopped(1);
            } else {
                cursor.setPosition(lineStart(block));
            }
            cursor.insertText(text);
            return QStringLiteral("insert lines %1 before line %2").arg(visible(text)).arg(block);
        }
        case 4: { // delete whole lines
            const int block = below(document.blockCount());
            const int count = 1 + below(3);
            cursor.setPosition(lineStart(block));
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count);
            // Near the end NextBlock may not move or may not reach far enough; the selection then
            // runs to the end of the text.
            if (cursor.position() == cursor.anchor() || block + count >= document.blockCount())
                cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            return QStringLiteral("delete %1 lines from line %2").arg(count).arg(block);
        }
        case 5: { // type a delimiter line, often at the top or inside the front matter
            // Thirty percent of the time the first line, otherwise one of the first six lines,
            // where front matter lives.
            const int block = chance(30) ? 0 : below(std::min(document.blockCount(), 6));
            cursor.setPosition(lineStart(block));
            cursor.insertText(chance(50) ? QStringLiteral("---\n") : QStringLiteral("---"));
            return QStringLiteral("type --- at line %1").arg(block);
        }
        case 6: { // replace a line by a delimiter or a fence
            const int block = below(document.blockCount());
            cursor.setPosition(lineStart(block));
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            const QString text = chance(60) ? QStringLiteral("---") : QStringLiteral("```");
            cursor.insertText(text);
            return QStringLiteral("line %1 becomes %2").arg(block).arg(text);
        }
        case 7: { // edit the first line
            // A block's length counts its separator, so the position may fall at the line's end.
            cursor.setPosition(below(document.firstBlock().length()));
            if (chance(50))
                cursor.deleteChar();
            else
                cursor.insertText(typed());
            return QStringLiteral("edit line 0 at %1").arg(cursor.position());
        }
        case 8: { // two edits grouped into one undo step
            // The edit block makes both inserts a single undo step.
            cursor.beginEditBlock();
            cursor.setPosition(position);
            cursor.insertText(typed());
            // 0..characterCount-1 is a valid position in the text after the first insert.
            cursor.setPosition(below(document.characterCount()));
            cursor.insertText(QStringLiteral("\n---\n"));
            cursor.endEditBlock();
            return QStringLiteral("grouped edit at %1").arg(position);
        }
        default: // undo or redo
            // Redo often does nothing, because there may be nothing undone to redo.
            if (chance(70)) {
                document.undo();
                return QStringLiteral("undo");
            }
            document.redo();
            return QStringLiteral("redo");
        }
    }

private:
    QRandomGenerator m_random;
};

} // namespace

class tst_SyntaxHighlighter : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function, so a palette set by one test does not leak into
    // the next.
    void init() { QGuiApplication::setPalette(appearance(false)); }

    void appliesAppearanceColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void appliesAppearanceColours()
    {
        QFETCH(bool, dark);
        QGuiApplication::setPalette(appearance(dark));
        QTextDocument document;
        document.setPlainText(QStringLiteral("---\nn: 2\n---\n# T **b** `c`"));
        // The expected list has one entry per character plus one invalid entry per line end.
        new SyntaxHighlighter(&document, SyntaxLanguage::Markdown);

        const QColor label = dark ? QColor(Qt::white) : QColor(Qt::black);
        // Secondary is the label colour at half alpha, used for the delimiters and the heading
        // mark.
        QColor secondary = label;
        secondary.setAlphaF(0.5f);
        const QColor blue(dark ? "#61AFEF" : "#0550AE");
        const QColor yellow(dark ? "#E5C07B" : "#94660A");
        const QColor pink(dark ? "#E06C75" : "#CF222E");
        const QColor none;
        const QList<QColor> expected = {
            secondary, secondary, secondary, none,                                 // ---
            pink,      label,     pink,      yellow, none,                         // n: 2
            secondary, secondary, secondary, none,                                 // ---
            secondary, blue,      blue,      blue,   blue, blue, blue, blue, blue, // # T **b**
            blue,      blue,      blue,      blue,   none,                         //  `c`
        };
        // Every character after "#" on the heading line, bold and code included, is expected in
        // one blue.
        QCOMPARE(coloursOf(document), expected);
    }

    void followsPaletteChanges()
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("# T\nkey"));
        new SyntaxHighlighter(&document, SyntaxLanguage::Markdown);
        // Index 1 is the space after "#" in "# T", index 4 the "k" of "key".
        QCOMPARE(coloursOf(document)[1], QColor("#0550AE"));
        QCOMPARE(coloursOf(document)[4], QColor(Qt::black));

        // Only the application palette changes; the colours follow without an explicit
        // rehighlight.
        QGuiApplication::setPalette(appearance(true));
        QCOMPARE(coloursOf(document)[1], QColor("#61AFEF"));
        QCOMPARE(coloursOf(document)[4], QColor(Qt::white));
    }

    void languageChangeRecolours()
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("a: 1\n# b"));
        // Without a language every character takes the plain label colour.
        auto *highlighter = new SyntaxHighlighter(&document, std::nullopt);
        QList<QColor> plain;
        // The extra newline accounts for the last block's separator.
        for (const QChar ch : QString(document.toPlainText() + u'\n'))
            plain << (ch == u'\n' ? QColor() : QColor(Qt::black));
        QCOMPARE(coloursOf(document), plain);

        highlighter->setLanguage(SyntaxLanguage::Yaml);
        QCOMPARE(coloursOf(document), freshColours(document.toPlainText(), SyntaxLanguage::Yaml));
        highlighter->setLanguage(SyntaxLanguage::Markdown);
        QCOMPARE(coloursOf(document),
                 freshColours(document.toPlainText(), SyntaxLanguage::Markdown));
        highlighter->setLanguage(std::nullopt);
        QCOMPARE(coloursOf(document), plain);
    }

    // Closing an opened front matter far below recolours every line above the edit, and
    // reopening it recolours them back.
    void closingFrontMatterRecoloursLinesAbove()
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("---\na: 1\n**b**\nc: 2\nd"));
        new SyntaxHighlighter(&document, SyntaxLanguage::Markdown);
        QTextCursor cursor(document.findBlockByNumber(4));
        cursor.insertText(QStringLiteral("---\n"));
        QCOMPARE(coloursOf(document),
                 freshColours(document.toPlainText(), SyntaxLanguage::Markdown));
        // Index 4 is the "a" of "a: 1", now a key.
        QCOMPARE(coloursOf(document)[4], QColor("#CF222E"));

        document.undo();
        QCOMPARE(coloursOf(document),
                 freshColours(document.toPlainText(), SyntaxLanguage::Markdown));
        // Undo reopens the front matter, and "a" is plain body text again.
        QCOMPARE(coloursOf(document)[4], QColor(Qt::black));
    }

    // A body edit away from the first line, the front matter and any delimiter recolours only
    // its own line: a line elsewhere keeps whatever formats it had.
    void bodyEditRecoloursOnlyItsLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no front matter") << "# a\nb\nc `d`\ne";
        QTest::newRow("after front matter") << "---\nx: 1\n---\nb\nc `d`\ne";
    }
    void bodyEditRecoloursOnlyItsLine()
    {
        QFETCH(QString, text);
        QTextDocument document;
        document.setPlainText(text);
        new SyntaxHighlighter(&document, SyntaxLanguage::Markdown);
        // Clearing the last block's formats by hand makes any later recolouring of that block
        // visible.
        const QTextBlock last = document.lastBlock();
        last.layout()->setFormats({});
        // Clearing the formats notes the block as changed; pass that note to the layout unseen,
        // or the next edit would report a range reaching down to this block.
        QTextCursor cursor(last.previous());
        document.blockSignals(true);
        cursor.beginEditBlock();
        cursor.endEditBlock();
        document.blockSignals(false);
        // Moves just after "c" in "c `d`", so the line becomes "c**x** `d`".
        cursor.setPosition(cursor.position() + 1);
        cursor.insertText(QStringLiteral("**x**"));
        // Still empty: the edit did not recolour the last line.
        QVERIFY(last.layout()->formats().isEmpty());
        // "c**x** `d`": label, yellow, label, pink.
        QCOMPARE(document.lastBlock().previous().layout()->formats().size(), 4);
    }

    void withoutDocumentDoesNothing()
    {
        // With a null document every call must return without effect and the document stays null.
        SyntaxHighlighter highlighter(nullptr, SyntaxLanguage::Markdown);
        highlighter.setLanguage(SyntaxLanguage::Yaml);
        highlighter.setPalette(SyntaxPalette::fromPalette(appearance(true)));
        highlighter.rehighlight();
        QCOMPARE(highlighter.document(), nullptr);
    }

    void randomEditsMatchFreshPass()
    {
        // Forty rounds of twelve edits make 480 checked edits; the final check only demands at
        // least 400.
        RandomEditor random(20261211);
        int edits = 0;
        for (int round = 0; round < 40; ++round) {
            const SyntaxLanguage language =
                random.chance(70) ? SyntaxLanguage::Markdown : SyntaxLanguage::Yaml;
            QTextDocument document;
            document.setPlainText(random.document(language));
            // Kept only to read the palette the highlighter uses; the document owns it.
            const auto *highlighter = new SyntaxHighlighter(&document, language);
            QStringList history;
            for (int step = 0; step < 12; ++step, ++edits) {
                history << random.edit(document, language);
                const QString text = document.toPlainText();
                const QList<QColor> actual = coloursOf(document);
                const QList<QColor> expected = freshColours(text, language);
                // Checks the reference itself: a fresh highlight must equal colours computed from
                // the roles.
                QCOMPARE(expected, engineColours(text, language, highlighter->palette()));
                const qsizetype at = firstDifference(actual, expected);
                // On failure, the round, the edit history and the text locate the first wrong
                // character.
                if (at >= 0) {
                    QFAIL(qPrintable(
                        QStringLiteral("round %1, after %2:\ncolours differ at %3 in\n%4")
                            .arg(round)
                            .arg(history.join(QStringLiteral("; ")))
                            .arg(at)
                            .arg(visible(text))));
                }
            }
        }
        QVERIFY(edits >= 400);
    }
};

// QTEST_MAIN makes main(); the moc include is needed because the test class with Q_OBJECT is in
// this .cpp file.
QTEST_MAIN(tst_SyntaxHighlighter)
#include "tst_SyntaxHighlighter.moc"
