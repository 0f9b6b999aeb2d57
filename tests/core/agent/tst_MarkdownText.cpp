/*
 * Checks MarkdownText, which splits reply text into paragraphs, headings, flat lists, code fences,
 * notes and tables, and reports how much of a growing text is settled. Most slots follow one
 * pattern: a data function declares the text and expected-blocks columns through columns() and
 * adds rows, and the slot calls check(), which parses the text and compares the whole block list.
 * Other slots check the table size limits, a full reply, random input against structural
 * invariants, and settledLength. For settledLength, the settled prefix must parse to the same
 * blocks as the full text at every length. Helpers in the anonymous namespace build expected list
 * items and the expected form of oversized tables.
 */
#include <QRandomGenerator>
#include <QTest>

#include "core/agent/MarkdownText.h"
#include "core/base/InputLimits.h"

using namespace Qt::StringLiterals;
using MarkdownText::Block;
using MarkdownText::ListItem;
using Blocks = QList<Block>;

namespace MarkdownText {

// Lets QCOMPARE name the first differing block.
char *toString(const Block &block)
{
    // This function lives in MarkdownText so that QTest finds it by argument-dependent lookup. The
    // buffer from QTest::toString is allocated for the caller, and the test framework frees it
    // after printing.
    QString payload;
    switch (block.kind) {
    case Block::Kind::Paragraph:
        payload = u"paragraph "_s + block.text;
        break;
    case Block::Kind::Heading:
        payload = u"heading %1 "_s.arg(block.level) + block.body;
        break;
    case Block::Kind::List:
        payload = u"list"_s;
        for (const ListItem &item : block.items)
            payload += u" ["_s + item.marker + u'|' + item.body + u']';
        break;
    case Block::Kind::Code:
        payload = u"code "_s + block.text;
        break;
    case Block::Kind::Note:
        payload = u"note "_s + block.text;
        break;
    case Block::Kind::Table:
        payload = u"table"_s;
        for (const QStringList &row : block.rows)
            payload += u" ["_s + row.join(u'|') + u']';
        break;
    }
    return QTest::toString(payload);
}

} // namespace MarkdownText

namespace {

ListItem bullet(const QString &body)
{
    // Unordered items are expected with the single marker "•" whatever mark the source used, as
    // the "all bullet marks" row shows for -, * and +.
    return {u"•"_s, body};
}

ListItem ordered(const QString &marker, const QString &body)
{
    // Ordered items keep their marker as written, number and period together, e.g. "123.".
    return {marker, body};
}

// A table of `rows` rows (the header included) of `columns` cells each, as its lines.
QStringList tableLines(int rows, int columns)
{
    // tableLines(2, 3) yields "|0|1|2|", "|-|-|-|" and "|0|1|2|". Each row's cells are their
    // column numbers, and a separator follows the header only, so the list has rows + 1 lines.
    QStringList lines;
    for (int row = 0; row < rows; ++row) {
        QString line = u"|"_s;
        for (int column = 0; column < columns; ++column)
            line += QString::number(column) + u'|';
        lines.append(line);
        if (row == 0)
            lines.append(u"|"_s + u"-|"_s.repeated(columns));
    }
    return lines;
}

Blocks tooLarge(const QStringList &lines, int rows, int columns)
{
    // This is the expected outcome for an oversized table: a note giving its row and column
    // counts, then all its lines unchanged, separator included, joined as one code block.
    return {Block::note(
                u"Table too large to show (%1 rows \u00D7 %2 columns)."_s.arg(rows).arg(columns)),
            Block::code(lines.join(u'\n'))};
}

} // namespace

class tst_MarkdownText : public QObject {
    Q_OBJECT

private slots:
    void paragraphs_data();
    void paragraphs() { check(); }
    void headings_data();
    void headings() { check(); }
    void lists_data();
    void lists() { check(); }
    void fences_data();
    void fences() { check(); }
    void notes_data();
    void notes() { check(); }
    void tables_data();
    void tables() { check(); }
    void tablesOverTheLimitsStayText_data();
    void tablesOverTheLimitsStayText();
    void wholeReply();
    void arbitraryTextKeepsInvariants();
    void settledLength_data();
    void settledLength();
    void settledPartsParseLikeTheWhole_data();
    void settledPartsParseLikeTheWhole();

private:
    static void columns();
    static void check();
};

// Declares the two columns every check()-based data function needs: the input text and the
// expected block list.
void tst_MarkdownText::columns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Blocks>("expected");
}

void tst_MarkdownText::check()
{
    // QFETCH reads the current data row, so check() works only from a slot whose data function
    // called columns().
    QFETCH(QString, text);
    QFETCH(Blocks, expected);
    QCOMPARE(MarkdownText::blocks(text), expected);
}

void tst_MarkdownText::paragraphs_data()
{
    columns();
    // An empty or blank-only text gives no blocks at all, not an empty paragraph.
    QTest::newRow("empty text") << QString() << Blocks{};
    QTest::newRow("blank lines only") << u"\n  \n\t\n"_s << Blocks{};
    // Consecutive plain lines form one paragraph, and its text keeps the newline between them.
    QTest::newRow("two lines join") << u"one\ntwo"_s << Blocks{Block::paragraph(u"one\ntwo"_s)};
    QTest::newRow("blank line splits")
        << u"one\n\ntwo"_s << Blocks{Block::paragraph(u"one"_s), Block::paragraph(u"two"_s)};
    QTest::newRow("whitespace-only line splits")
        << u"one\n \t \ntwo\n"_s << Blocks{Block::paragraph(u"one"_s), Block::paragraph(u"two"_s)};
    // Paragraph text keeps its lines untouched, leading and trailing whitespace included, even
    // though a line of only spaces and tabs counts as blank.
    QTest::newRow("indentation kept")
        << u"  one  \n\ttwo"_s << Blocks{Block::paragraph(u"  one  \n\ttwo"_s)};
    QTest::newRow("inline markup left alone")
        << u"**bold** `code` [link](https://x.test)"_s
        << Blocks{Block::paragraph(u"**bold** `code` [link](https://x.test)"_s)};
    // Block quotes and setext underlines are not recognised, so their lines stay in a paragraph as
    // typed.
    QTest::newRow("block quote is plain text")
        << u"> quoted\n> more"_s << Blocks{Block::paragraph(u"> quoted\n> more"_s)};
    QTest::newRow("setext underline is plain text")
        << u"Title\n====="_s << Blocks{Block::paragraph(u"Title\n====="_s)};
    // Lines are cut at "\n" only and trimmed of spaces and tabs only: "\r" is text.
    QTest::newRow("CR LF keeps CR in lines")
        << u"one\r\ntwo\r\n\r\n# H\r\n"_s
        << Blocks{Block::paragraph(u"one\r\ntwo\r\n\r"_s), Block::heading(1, u"H\r"_s)};
    // Only spaces and tabs are trimmed, so a line holding a no-break space is not blank and starts
    // a paragraph.
    QTest::newRow("non-breaking space is not trimmed")
        << u"\u00A0\nx"_s << Blocks{Block::paragraph(u"\u00A0\nx"_s)};
}

void tst_MarkdownText::headings_data()
{
    columns();
    // A heading is one to six '#' marks at the start of a trimmed line, followed by a space. The
    // body is trimmed, and the line closes any open paragraph or list.
    QTest::newRow("level 1 then paragraph")
        << u"# Title\nplain"_s
        << Blocks{Block::heading(1, u"Title"_s), Block::paragraph(u"plain"_s)};
    QTest::newRow("level 6") << u"###### six"_s << Blocks{Block::heading(6, u"six"_s)};
    // Seven marks, no space, nothing after the space, or a tab instead of the space each leave the
    // line as paragraph text.
    QTest::newRow("seven marks") << u"####### seven"_s
                                 << Blocks{Block::paragraph(u"####### seven"_s)};
    QTest::newRow("marks glued to word") << u"#word"_s << Blocks{Block::paragraph(u"#word"_s)};
    QTest::newRow("marks only") << u"###"_s << Blocks{Block::paragraph(u"###"_s)};
    QTest::newRow("marks and trailing space") << u"## "_s << Blocks{Block::paragraph(u"## "_s)};
    QTest::newRow("tab after marks") << u"#\tTab"_s << Blocks{Block::paragraph(u"#\tTab"_s)};
    QTest::newRow("body trimmed") << u"  ##   spaced  body \t"_s
                                  << Blocks{Block::heading(2, u"spaced  body"_s)};
    // Closing marks are not stripped, so the body is "Three ###".
    QTest::newRow("closing marks kept")
        << u"### Three ###"_s << Blocks{Block::heading(3, u"Three ###"_s)};
    QTest::newRow("ends paragraph and list")
        << u"text\n# A\n- x\n## B"_s
        << Blocks{Block::paragraph(u"text"_s), Block::heading(1, u"A"_s),
                  Block::list({bullet(u"x"_s)}), Block::heading(2, u"B"_s)};
}

void tst_MarkdownText::lists_data()
{
    columns();
    // A list runs over consecutive item lines and ends at the first line that is not an item,
    // which then starts its own block.
    QTest::newRow("bullets then paragraph")
        << u"- one\n- two\nplain"_s
        << Blocks{Block::list({bullet(u"one"_s), bullet(u"two"_s)}), Block::paragraph(u"plain"_s)};
    QTest::newRow("all bullet marks")
        << u"- a\n* b\n+ c"_s
        << Blocks{Block::list({bullet(u"a"_s), bullet(u"b"_s), bullet(u"c"_s)})};
    QTest::newRow("ordered") << u"1. first\n2. second"_s
                             << Blocks{Block::list(
                                    {ordered(u"1."_s, u"first"_s), ordered(u"2."_s, u"second"_s)})};
    // An ordered marker is one to three number characters followed by '.' and a space. Four
    // characters, a missing space, ')' or nothing after the period each make the line a paragraph.
    QTest::newRow("three digits") << u"123. ok"_s
                                  << Blocks{Block::list({ordered(u"123."_s, u"ok"_s)})};
    QTest::newRow("four digits") << u"1234. no"_s << Blocks{Block::paragraph(u"1234. no"_s)};
    QTest::newRow("number without space") << u"1.no"_s << Blocks{Block::paragraph(u"1.no"_s)};
    QTest::newRow("number with parenthesis") << u"1) no"_s << Blocks{Block::paragraph(u"1) no"_s)};
    QTest::newRow("number alone") << u"1."_s << Blocks{Block::paragraph(u"1."_s)};
    // A lone dash is not an item, because the line is trimmed first, so "- " becomes "-" and has
    // no body.
    QTest::newRow("dash alone") << u"-\n- "_s << Blocks{Block::paragraph(u"-\n- "_s)};
    QTest::newRow("dash glued to word") << u"-word"_s << Blocks{Block::paragraph(u"-word"_s)};
    // The line is trimmed before the mark is found, but only the one space after the mark is
    // removed, so the body keeps two leading spaces.
    QTest::newRow("body not trimmed further")
        << u"  -   body  "_s << Blocks{Block::list({bullet(u"  body"_s)})};
    QTest::newRow("blank line splits lists")
        << u"- a\n\n- b"_s << Blocks{Block::list({bullet(u"a"_s)}), Block::list({bullet(u"b"_s)})};
    QTest::newRow("plain line ends list")
        << u"- a\nplain\n- b"_s
        << Blocks{Block::list({bullet(u"a"_s)}), Block::paragraph(u"plain"_s),
                  Block::list({bullet(u"b"_s)})};
    QTest::newRow("list line ends paragraph")
        << u"plain\n1. a"_s
        << Blocks{Block::paragraph(u"plain"_s), Block::list({ordered(u"1."_s, u"a"_s)})};
    // Bullets and numbers may share one list, and indentation is ignored, so nested items come out
    // as one flat list.
    QTest::newRow("bullets and numbers share a list")
        << u"- a\n2. b"_s << Blocks{Block::list({bullet(u"a"_s), ordered(u"2."_s, u"b"_s)})};
    QTest::newRow("nested items are flattened")
        << u"- a\n  - b\n    1. c"_s
        << Blocks{Block::list({bullet(u"a"_s), bullet(u"b"_s), ordered(u"1."_s, u"c"_s)})};
    QTest::newRow("horizontal rule is text") << u"---"_s << Blocks{Block::paragraph(u"---"_s)};
    // Number characters are not limited to ASCII digits. Other scripts' digits, vulgar fractions,
    // Roman numerals and CJK numeral ideographs all count, each as one character toward the limit
    // of three.
    QTest::newRow("arabic-indic digit")
        << u"٣. ثلاثة"_s << Blocks{Block::list({ordered(u"٣."_s, u"ثلاثة"_s)})};
    QTest::newRow("devanagari digits")
        << u"१२. x"_s << Blocks{Block::list({ordered(u"१२."_s, u"x"_s)})};
    QTest::newRow("fraction is a number")
        << u"½. half"_s << Blocks{Block::list({ordered(u"½."_s, u"half"_s)})};
    QTest::newRow("roman numeral is a number")
        << u"Ⅻ. twelve"_s << Blocks{Block::list({ordered(u"Ⅻ."_s, u"twelve"_s)})};
    QTest::newRow("CJK numeral ideograph")
        << u"五. 五つ"_s << Blocks{Block::list({ordered(u"五."_s, u"五つ"_s)})};
    QTest::newRow("four CJK numerals")
        << u"一二三四. x"_s << Blocks{Block::paragraph(u"一二三四. x"_s)};
    // Combining marks attached to a number character do not add to the count, so a "1" with a
    // variation selector and a keycap mark is one character. A mark with no number character
    // before it is not a number.
    QTest::newRow("keycap counts once")
        << u"1\uFE0F\u20E3. step"_s
        << Blocks{Block::list({ordered(u"1\uFE0F\u20E3."_s, u"step"_s)})};
    QTest::newRow("four digits with marks")
        << u"1\u03012\u03013\u03014\u0301. x"_s
        << Blocks{Block::paragraph(u"1\u03012\u03013\u03014\u0301. x"_s)};
    QTest::newRow("three digits with marks")
        << u"1\u03012\u03013\u0301. x"_s
        << Blocks{Block::list({ordered(u"1\u03012\u03013\u0301."_s, u"x"_s)})};
    QTest::newRow("mark alone is not a number")
        << u"\u20E3. x"_s << Blocks{Block::paragraph(u"\u20E3. x"_s)};
    QTest::newRow("letters are not numbers") << u"a. no"_s << Blocks{Block::paragraph(u"a. no"_s)};
    // Outside the BMP each digit takes two UTF-16 units but counts once.
    QTest::newRow("three astral digits")
        << u"𝟙𝟚𝟛. x"_s << Blocks{Block::list({ordered(u"𝟙𝟚𝟛."_s, u"x"_s)})};
    QTest::newRow("four astral digits") << u"𝟙𝟚𝟛𝟜. x"_s << Blocks{Block::paragraph(u"𝟙𝟚𝟛𝟜. x"_s)};
    // A high surrogate with no low half is not a number character, so the line stays a paragraph.
    QTest::newRow("lone surrogate") << u"\xD835. x"_s << Blocks{Block::paragraph(u"\xD835. x"_s)};
}

void tst_MarkdownText::fences_data()
{
    columns();
    // The text after the opening backticks is dropped. The code block holds the lines between the
    // fences joined by newlines, with no final newline.
    QTest::newRow("language dropped")
        << u"```swift\nlet x = 1\n```"_s << Blocks{Block::code(u"let x = 1"_s)};
    QTest::newRow("empty fence") << u"```\n```"_s << Blocks{Block::code(QString())};
    // A single blank line between fences gives empty code, the same as no lines at all.
    QTest::newRow("one blank line") << u"```\n\n```"_s << Blocks{Block::code(QString())};
    // An unclosed fence takes everything to the end of the text, trailing newline included, and
    // nothing inside it is classified.
    QTest::newRow("unclosed takes the rest")
        << u"```\na\n\n# b\n"_s << Blocks{Block::code(u"a\n\n# b\n"_s)};
    // A fence on the final line opens an empty code block rather than becoming paragraph text.
    QTest::newRow("fence on last line")
        << u"text\n```"_s << Blocks{Block::paragraph(u"text"_s), Block::code(QString())};
    QTest::newRow("fence on last line with newline")
        << u"```\n"_s << Blocks{Block::code(QString())};
    QTest::newRow("contents are not classified")
        << u"```\n  # h\n| a |\n|---|\n- x\n· n\n```"_s
        << Blocks{Block::code(u"  # h\n| a |\n|---|\n- x\n· n"_s)};
    // Fence lines are recognised after trimming, but the code lines inside keep their whitespace.
    QTest::newRow("indented fences")
        << u"   ```py\n  code \n\t```  "_s << Blocks{Block::code(u"  code "_s)};
    // A line starting with three or more backticks closes the fence even with text after them, and
    // that text is discarded.
    QTest::newRow("any fence line closes")
        << u"```\na\n```more\nafter"_s << Blocks{Block::code(u"a"_s), Block::paragraph(u"after"_s)};
    QTest::newRow("four backticks") << u"````\na\n````"_s << Blocks{Block::code(u"a"_s)};
    // Two backticks are not enough to open a fence.
    QTest::newRow("two backticks are text") << u"``x``"_s << Blocks{Block::paragraph(u"``x``"_s)};
    QTest::newRow("ends paragraph and list")
        << u"para\n```\nc\n```\n- x\n```\n```"_s
        << Blocks{Block::paragraph(u"para"_s), Block::code(u"c"_s), Block::list({bullet(u"x"_s)}),
                  Block::code(QString())};
    // Lines split only at \n, so the code line keeps its \r, and fence lines ending in \r still
    // count as fences.
    QTest::newRow("CR LF fence keeps CR")
        << u"```\r\nx\r\n```\r\n"_s << Blocks{Block::code(u"x\r"_s)};
}

void tst_MarkdownText::notes_data()
{
    columns();
    // A trimmed line starting with "·" and a space is a note of its own. It takes the whole
    // trimmed line, the dot included, and ends the paragraphs and lists around it.
    QTest::newRow("between paragraphs")
        << u"Before\n· Thought for 3s\nAfter"_s
        << Blocks{Block::paragraph(u"Before"_s), Block::note(u"· Thought for 3s"_s),
                  Block::paragraph(u"After"_s)};
    QTest::newRow("trimmed") << u"   · Stopped  \t"_s << Blocks{Block::note(u"· Stopped"_s)};
    QTest::newRow("dot glued to word") << u"·word"_s << Blocks{Block::paragraph(u"·word"_s)};
    QTest::newRow("ends list") << u"- a\n· n\n- b"_s
                               << Blocks{Block::list({bullet(u"a"_s)}), Block::note(u"· n"_s),
                                         Block::list({bullet(u"b"_s)})};
}

void tst_MarkdownText::tables_data()
{
    columns();
    // A table needs a header line starting with '|' followed by a separator line. Cells are
    // trimmed, and the separator is not kept as a row.
    QTest::newRow("header, separator, row")
        << u"| a | b |\n|---|---|\n| 1 | 2 |"_s
        << Blocks{Block::table({{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}})};
    // Without a separator, the candidate lines fall back to a paragraph, and unlike ordinary
    // paragraph lines these are trimmed.
    QTest::newRow("no separator is a trimmed paragraph")
        << u"  | a | b |\n\t| 1 | 2 |  "_s << Blocks{Block::paragraph(u"| a | b |\n| 1 | 2 |"_s)};
    QTest::newRow("single line") << u"| a |"_s << Blocks{Block::paragraph(u"| a |"_s)};
    // Rows are padded with empty cells to the widest row, the header included, so every row has
    // the same size.
    QTest::newRow("short rows padded")
        << u"| a | b | c |\n|---|---|---|\n| 1 | 2 |\n| x | y | z |"_s
        << Blocks{Block::table(
               {{u"a"_s, u"b"_s, u"c"_s}, {u"1"_s, u"2"_s, QString()}, {u"x"_s, u"y"_s, u"z"_s}})};
    QTest::newRow("header padded to a wider row")
        << u"| a |\n|---|\n| 1 | 2 |"_s
        << Blocks{Block::table({{u"a"_s, QString()}, {u"1"_s, u"2"_s}})};
    // Separator cells may hold colons and spaces, but alignment is not recorded.
    QTest::newRow("alignment and spaces in separator")
        << u"| a | b |\n| :-- | --: |\n|c|d|"_s
        << Blocks{Block::table({{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}})};
    // A separator-shaped line later in the table is skipped rather than kept as a row.
    QTest::newRow("later separators skipped")
        << u"|a|\n|-|\n|b|\n|---|\n|c|"_s << Blocks{Block::table({{u"a"_s}, {u"b"_s}, {u"c"_s}})};
    // A separator may hold only '|', '-', ':' and spaces, with at least one dash. Anything else, a
    // tab included, makes the lines a paragraph.
    QTest::newRow("separator with other characters")
        << u"|a|\n|-x-|"_s << Blocks{Block::paragraph(u"|a|\n|-x-|"_s)};
    QTest::newRow("separator without dash")
        << u"|a|\n|:|:|"_s << Blocks{Block::paragraph(u"|a|\n|:|:|"_s)};
    QTest::newRow("tab in separator")
        << u"|a|\n|-\t-|"_s << Blocks{Block::paragraph(u"|a|\n|-\t-|"_s)};
    QTest::newRow("empty cells kept")
        << u"|| |\n|-|-|\n|x||"_s
        << Blocks{Block::table({{QString(), QString()}, {u"x"_s, QString()}})};
    // A single bar yields one empty cell, and "|-|" as separator gives that header its one row.
    QTest::newRow("one bar") << u"|\n|-|"_s << Blocks{Block::table({{QString()}})};
    // A trailing bar is optional: "| 1" becomes one cell and is padded to two.
    QTest::newRow("no trailing bar")
        << u"| a | b\n|---|---\n| 1"_s
        << Blocks{Block::table({{u"a"_s, u"b"_s}, {u"1"_s, QString()}})};
    QTest::newRow("inline markup in cells kept")
        << u"| **a** | `b` |\n|--|--|"_s << Blocks{Block::table({{u"**a**"_s, u"`b`"_s}})};
    // A table ends at the first line that does not start with a bar, and that line is then
    // classified afresh.
    QTest::newRow("between paragraph and list")
        << u"text\n| a |\n|---|\n- x\nafter"_s
        << Blocks{Block::paragraph(u"text"_s), Block::table({{u"a"_s}}),
                  Block::list({bullet(u"x"_s)}), Block::paragraph(u"after"_s)};
    QTest::newRow("after a list item")
        << u"- x\n| a |\n|-|"_s << Blocks{Block::list({bullet(u"x"_s)}), Block::table({{u"a"_s}})};
    // A blank line between header and separator stops the table from forming, so each line becomes
    // its own paragraph.
    QTest::newRow("blank line splits the lines")
        << u"| a |\n\n|---|"_s
        << Blocks{Block::paragraph(u"| a |"_s), Block::paragraph(u"|---|"_s)};
    QTest::newRow("failed table then plain line")
        << u"| a |\nplain"_s << Blocks{Block::paragraph(u"| a |"_s), Block::paragraph(u"plain"_s)};
    // A fence line ends the table and, being unclosed, takes the rest of the text as code.
    QTest::newRow("before a fence")
        << u"| a |\n|-|\n```\n| b |"_s << Blocks{Block::table({{u"a"_s}}), Block::code(u"| b |"_s)};
}

void tst_MarkdownText::tablesOverTheLimitsStayText_data()
{
    using InputLimits::markdownTableCells;
    using InputLimits::markdownTableColumns;
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("laidOut");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // Integer division gives the most rows that fit the cell limit at the maximum column count, so
    // this many rows is within the limit and one more row is over it.
    const int rowsAtLimit = markdownTableCells / markdownTableColumns;
    QTest::newRow("cells at the limit") << tableLines(rowsAtLimit, markdownTableColumns) << true
                                        << rowsAtLimit << markdownTableColumns;
    QTest::newRow("one row over the cell limit")
        << tableLines(rowsAtLimit + 1, markdownTableColumns) << false << rowsAtLimit + 1
        << markdownTableColumns;
    QTest::newRow("columns at the limit")
        << tableLines(2, markdownTableColumns) << true << 2 << markdownTableColumns;
    QTest::newRow("one column over the limit")
        << tableLines(2, markdownTableColumns + 1) << false << 2 << markdownTableColumns + 1;
    // Every row is padded to the widest: a wide header over many one-cell rows asks for rows
    // times that width.
    QStringList wideHeader = tableLines(1, 2000);
    for (int row = 0; row < 2000; ++row)
        wideHeader.append(u"|x|"_s);
    QTest::newRow("wide header over narrow rows") << wideHeader << false << 2001 << 2000;
}

// A table over the limits is not laid out: a note says so and its lines follow as plain text.
void tst_MarkdownText::tablesOverTheLimitsStayText()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, laidOut);
    QFETCH(int, rows);
    QFETCH(int, columns);
    // The table sits between two paragraphs, and the blank line before "After" closes it. A
    // laid-out table therefore gives three blocks, and an oversized one gives four: paragraph,
    // note, code and paragraph.
    const QString text = u"Before\n"_s + lines.join(u'\n') + u"\n\nAfter"_s;
    const Blocks blocks = MarkdownText::blocks(text);
    QCOMPARE(blocks.size(), laidOut ? 3 : 4);
    QCOMPARE(blocks.front(), Block::paragraph(u"Before"_s));
    QCOMPARE(blocks.back(), Block::paragraph(u"After"_s));
    if (laidOut) {
        QCOMPARE(blocks[1].kind, Block::Kind::Table);
        QCOMPARE(blocks[1].rows.size(), rows);
        QCOMPARE(blocks[1].rows.front().size(), columns);
    } else {
        // blocks.mid(1, 2) takes the note and the code block between the two paragraphs.
        QCOMPARE(blocks.mid(1, 2), tooLarge(lines, rows, columns));
    }
}

void tst_MarkdownText::wholeReply()
{
    // The reply mixes every block kind. In order: a heading, a two-line paragraph keeping its
    // inline markup and indentation, a note, an ordered list ended by the blank line, a table
    // whose short last row is padded, a fence closed before the final paragraph, and the final
    // paragraph.
    const QString reply = u"## Plan\n"
                          u"I'll update the **bible** and\n"
                          u"  the `shots.yaml`.\n"
                          u"· Thought for 3s\n"
                          u"1. Rename the lead\n"
                          u"2. Re-cut scene 4\n"
                          u"\n"
                          u"| Shot | Model |\n"
                          u"|:-----|------:|\n"
                          u"| 1A | veo |\n"
                          u"| 1B |\n"
                          u"```yaml\n"
                          u"shots:\n"
                          u"  - id: 1A\n"
                          u"```\n"
                          u"Done."_s;
    const Blocks expected{
        Block::heading(2, u"Plan"_s),
        Block::paragraph(u"I'll update the **bible** and\n  the `shots.yaml`."_s),
        Block::note(u"· Thought for 3s"_s),
        Block::list(
            {ordered(u"1."_s, u"Rename the lead"_s), ordered(u"2."_s, u"Re-cut scene 4"_s)}),
        Block::table({{u"Shot"_s, u"Model"_s}, {u"1A"_s, u"veo"_s}, {u"1B"_s, QString()}}),
        Block::code(u"shots:\n  - id: 1A"_s),
        Block::paragraph(u"Done."_s),
    };
    QCOMPARE(MarkdownText::blocks(reply), expected);
}

// Random texts over the characters the parser reacts to: nothing may crash or read out of
// bounds (run under the sanitizer build), and every block must keep its promises.
void tst_MarkdownText::arbitraryTextKeepsInvariants()
{
    // The alphabet holds the characters each rule looks at, plus surrogate units both in a pair
    // and alone, so random mixes reach the edge cases of every classifier.
    const QString alphabet = u"#-*+1٣. |`·\n\r\t a:\xD835\xDFD9\xD835"_s;
    // A fixed seed makes every run generate the same texts, so a failure repeats, and QVERIFY2
    // prints the text that broke an invariant.
    QRandomGenerator random(20261211);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Text lengths run from 0 to 59 characters.
        const int length = random.bounded(60);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(int(alphabet.size())));
        for (const Block &block : MarkdownText::blocks(text)) {
            switch (block.kind) {
            case Block::Kind::Heading:
                QVERIFY2(block.level >= 1 && block.level <= 6, qPrintable(text));
                break;
            case Block::Kind::List:
                QVERIFY2(!block.items.isEmpty(), qPrintable(text));
                break;
            case Block::Kind::Table:
                QVERIFY2(!block.rows.isEmpty(), qPrintable(text));
                for (const QStringList &row : block.rows)
                    QVERIFY2(row.size() == block.rows.front().size(), qPrintable(text));
                break;
            case Block::Kind::Paragraph:
                // Paragraphs must never be empty, while code blocks may be, as the empty-fence
                // rows show. Notes are not checked.
                QVERIFY2(!block.text.isEmpty(), qPrintable(text));
                break;
            case Block::Kind::Code:
            case Block::Kind::Note:
                break;
            }
        }
    }
}

void tst_MarkdownText::settledLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("settled");

    // Each row compares the prefix that settledLength marks as settled with the expected one. The
    // settled prefix is the part whose blocks further text cannot change.
    QTest::newRow("empty") << u""_s << u""_s;
    // Nothing is settled until a line ends, since an unfinished heading line could still grow.
    QTest::newRow("unfinished line") << u"# Title"_s << u""_s;
    QTest::newRow("heading line") << u"# Title\nMo"_s << u"# Title\n"_s;
    QTest::newRow("note line") << u"· Read: a\n"_s << u"· Read: a\n"_s;
    // Paragraphs, lists and tables stay open at a newline because the next line may extend them. A
    // blank line or a line of another kind settles them.
    QTest::newRow("paragraph stays open") << u"One\nTwo\n"_s << u""_s;
    QTest::newRow("blank line closes paragraph") << u"One\n\nTwo\n"_s << u"One\n\n"_s;
    QTest::newRow("list stays open") << u"- a\n- b\n"_s << u""_s;
    // The heading ends the list and settles at its own newline, so the prefix runs to just after
    // it.
    QTest::newRow("heading closes list") << u"- a\n# H\n- b"_s << u"- a\n# H\n"_s;
    // An open fence settles nothing from its opening line on, even across blank lines, because
    // everything after it is code until a closing line.
    QTest::newRow("open fence") << u"Hi\n\n```\ncode\n\n"_s << u"Hi\n\n"_s;
    QTest::newRow("closed fence") << u"```\ncode\n```\nAfter"_s << u"```\ncode\n```\n"_s;
    // A closing fence line without its newline is not settled yet.
    QTest::newRow("fence closed without newline") << u"```\ncode\n```"_s << u""_s;
    QTest::newRow("table stays open") << u"| a |\n|---|\n| 1 |\n"_s << u""_s;
    QTest::newRow("blank line closes table") << u"| a |\n|---|\n\n| b"_s << u"| a |\n|---|\n\n"_s;
    // The "\r" makes the middle line non-blank, so the paragraph stays open through it.
    QTest::newRow("CR LF blank line is text") << u"One\r\n\r\nTwo"_s << u""_s;
}

void tst_MarkdownText::settledLength()
{
    QFETCH(QString, text);
    QFETCH(QString, settled);
    // QString::first takes the settled count, so settledLength must never exceed the text's
    // length.
    QCOMPARE(text.first(MarkdownText::settledLength(text)), settled);
}

void tst_MarkdownText::settledPartsParseLikeTheWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("reply") << u"Intro **line**\nwraps\n\n# Plan\n- one\n- two\n\n"
                              u"```swift\nlet a = 1\n\n```\n| A | B |\n|---|---|\n| 1 | 2 |\n"
                              u"· Thought for 3s\n1. first\n2. second\nTail"_s;
    QTest::newRow("fence inside list") << u"- a\n```\n- b\n```\n|x|\n- c\n\n|y|\n|-|\n# H\n"_s;
}

// At every length a growing text passes through, the settled part's blocks are final, and
// resuming the scan from an earlier settled length finds the same point.
void tst_MarkdownText::settledPartsParseLikeTheWhole()
{
    QFETCH(QString, text);
    const Blocks whole = MarkdownText::blocks(text);
    qsizetype earlier = 0;
    // Every prefix from empty to whole is tried, as a streaming reply would grow one character at
    // a time.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        const QStringView grown = QStringView(text).first(cut);
        const qsizetype settled = MarkdownText::settledLength(grown);
        // The second argument resumes the scan from the previous settled length, and it must give
        // the same answer as scanning from the start.
        QCOMPARE(MarkdownText::settledLength(grown, earlier), settled);
        const Blocks done = MarkdownText::blocks(grown.first(settled));
        // Parsing the settled part and the rest separately must match parsing the prefix whole, so
        // the split never falls inside a block.
        QCOMPARE(done + MarkdownText::blocks(grown.sliced(settled)), MarkdownText::blocks(grown));
        // The settled blocks must also be the first blocks of the finished text, so they can be
        // shown without later change.
        QCOMPARE(whole.first(done.size()), done);
        earlier = settled;
    }
}

QTEST_GUILESS_MAIN(tst_MarkdownText)
#include "tst_MarkdownText.moc"
