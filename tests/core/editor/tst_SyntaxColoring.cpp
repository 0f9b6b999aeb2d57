/*
 * Checks the syntax colouring of Markdown and YAML text. Each example row is turned into spans by
 * textSpans, flattened by roles into one role per UTF-16 unit, and compared with a string of role
 * letters. The same spans are then merged by runs, which must give the same roles as a gapless
 * series of non-empty runs in which neighbours differ. Separate tests pin where frontMatterEnd
 * places the end of a leading front matter block, and check that yamlLine's later spans override
 * earlier ones.
 */
#include <QTest>

#include "core/editor/SyntaxColoring.h"

// Expected roles are written one letter per UTF-16 unit: L label, S secondary label, B blue,
// Y yellow, P pink.
namespace {

// Turns one role per unit into one letter per unit, so a colouring can be written as a short
// string: for "# Title" the result is SBBBBBB, with the hash secondary and the space and title
// blue.
QString codesOf(const QList<SyntaxRole> &roles)
{
    QString codes;
    for (const SyntaxRole role : roles) {
        switch (role) {
        case SyntaxRole::Label:
            codes += u'L';
            break;
        case SyntaxRole::SecondaryLabel:
            codes += u'S';
            break;
        case SyntaxRole::Blue:
            codes += u'B';
            break;
        case SyntaxRole::Yellow:
            codes += u'Y';
            break;
        case SyntaxRole::Pink:
            codes += u'P';
            break;
        }
    }
    return codes;
}

SyntaxLanguage languageNamed(const QString &name)
{
    // Any name other than yaml, including the table's md, selects Markdown.
    return name == u"yaml" ? SyntaxLanguage::Yaml : SyntaxLanguage::Markdown;
}

} // namespace

class tst_SyntaxColoring : public QObject {
    Q_OBJECT

private:
    // Rows are kept as plain C strings in one array so that each example reads as name, language,
    // text and codes on one line; the loop below turns each into a QTest row.
    static void addExamples()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("codes");
        const struct {
            const char *name;
            const char *language;
            const char *text;
            const char *codes;
        } examples[] = {
            // Markdown headings.
            {"heading", "md", "# Title", "SBBBBBB"},
            {"no space after hash", "md", "#Title", "LLLLLL"},
            {"seven hashes", "md", "####### x", "LLLLLLLLL"},
            {"six hashes", "md", "###### x", "SSSSSSBB"},
            {"hashes alone", "md", "##", "SS"},
            {"bold inside heading", "md", "# **a**", "SBBBBBB"},
            {"tab after hash", "md", "#\tx", "SBB"},
            {"no-break space after hash", "md", "#\u00a0x", "SBB"},
            // Markdown bold and code.
            {"bold and code", "md", "**a** and `b`", "YYYYYLLLLLPPP"},
            {"single star inside bold", "md", "**a*b**", "YYYYYYY"},
            {"four stars", "md", "****", "LLLL"},
            {"underscores", "md", "x __y__", "LLYYYYY"},
            {"mixed markers", "md", "**a__", "LLLLL"},
            {"code inside bold", "md", "**`c`**", "YYPPPYY"},
            {"empty code", "md", "``", "LL"},
            {"unclosed code", "md", "`a", "LL"},
            {"yaml rules not in body", "md", "a: 1", "LLLL"},
            {"bold per line", "md", "**a\nb**", "LLLLLLL"},
            // YAML.
            {"list item with comment", "yaml", "- name: Ada # lead", "PPPPPPLPPPPSSSSSSS"},
            {"numbers and brackets", "yaml", "size: [1, 2.5, -3]", "PPPPLPYYPPYYYPPYYY"},
            {"letter and digit", "yaml", "a2", "PP"},
            {"number with unit", "yaml", "1.5s", "PPPP"},
            {"time", "yaml", "10:30", "PPPPP"},
            {"colon without space", "yaml", "a:b: c", "PPPPPP"},
            {"colon at end", "yaml", "shots:", "PPPPPL"},
            {"only the first key colon", "yaml", "a: b: c", "PLPPPPP"},
            {"number value", "yaml", "n: 42", "PLPYY"},
            {"numbers after a minus", "yaml", "-1 x,2 a-3 --4 [5]", "YYPPPYPPPPPPPPPYYY"},
            {"digits inside words", "yaml", "id: shot-12 t10", "PPLPPPPPPPPPPPP"},
            {"other scripts' digits", "yaml", "n: \u0663", "PLPY"},
            {"comment line", "yaml", "# c: 1", "SSSSSS"},
            {"hash inside a word", "yaml", "a#b", "PPP"},
            {"no-break space before a comment", "yaml", "a\u00a0# c", "PSSSS"},
            {"empty line", "yaml", "", ""},
            {"lines", "yaml", "a: 1\n\nb: 2", "PLPYLLPLPY"},
            {"crlf", "yaml", "a: 1\r\nb", "PLPYLLP"},
            // Front matter.
            {"front matter", "md", "---\ntitle: X\n---\n# Body", "SSSLPPPPPLPPLSSSLSBBBBB"},
            {"front matter, spaced delimiters", "md", " --- \nn: 2\n---\n**b**",
             "SSSSSLPLPYLSSSLYYYYY"},
            {"front matter, empty", "md", "---\n---\na: 1", "SSSLSSSLLLLL"},
            {"front matter, heading inside", "md", "---\n# c\n---\n", "SSSLSSSLSSSL"},
            {"unclosed front matter", "md", "---\n# a\nb: 1", "LLLLSBBLLLLL"},
            {"delimiter later in body", "md", "x\n---\ny: 1\n---", "LLLLLLLLLLLLLL"},
            {"third delimiter is body", "md", "---\n---\n---", "SSSLSSSLLLL"},
            {"yaml has no front matter", "yaml", "---\na\n---", "PPPLPLPPP"},
            {"empty markdown", "md", "", ""},
        };
        for (const auto &example : examples) {
            // The text goes through fromUtf8 because some examples hold non-ASCII characters such
            // as a no-break space, and the codes count UTF-16 units, so each such character takes
            // one letter.
            QTest::newRow(example.name)
                << QString(example.language) << QString::fromUtf8(example.text)
                << QString(example.codes);
        }
    }

private slots:
    // Shares the example table with roles, which runs once per row.
    void roles_data() { addExamples(); }
    void roles()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, codes);
        // Spans can overlap, as spansKeepRuleOrder shows; roles flattens them to exactly one role
        // per unit of the text.
        const QList<SyntaxSpan> spans = SyntaxColoring::textSpans(text, languageNamed(language));
        QCOMPARE(codesOf(SyntaxColoring::roles(text.size(), spans)), codes);

        // The runs colour every unit once, the same way, and never split a run of one role.
        const QList<SyntaxSpan> runs = SyntaxColoring::runs(text.size(), spans);
        QCOMPARE(codesOf(SyntaxColoring::roles(text.size(), runs)), codes);
        // end tracks where the next run must start, so the checks demand runs that tile the text
        // from 0 with no gap, overlap or empty run. Empty text gives no runs and end stays 0.
        qsizetype end = 0;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            QCOMPARE(runs[i].start, end);
            QVERIFY(runs[i].length > 0);
            QVERIFY(i == 0 || runs[i - 1].role != runs[i].role);
            end += runs[i].length;
        }
        QCOMPARE(end, text.size());
    }

    // An end offset points just past the closing delimiter line, including its line break: for
    // "---\na\n---\nb" that is 4 + 2 + 4 = 10, where b starts.
    void frontMatterEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("end"); // -1: no front matter
        QTest::newRow("empty") << "" << -1;
        // A lone opening delimiter, with or without its line break, is not front matter.
        QTest::newRow("opened only") << "---" << -1;
        QTest::newRow("opened, trailing newline") << "---\n" << -1;
        // Without a line break after the closing delimiter, the end is the text's length, 4 + 3 =
        // 7.
        QTest::newRow("closed at the end") << "---\n---" << 7;
        QTest::newRow("terminator included") << "---\na\n---\nb" << 10;
        // Spaces and tabs around the dashes are ignored, and each line is six units, so the end is
        // 12.
        QTest::newRow("trimmed delimiters") << " --- \n\t---\t\n" << 12;
        // With CRLF each delimiter line counts its carriage return too: 5 + 5 = 10.
        QTest::newRow("crlf") << "---\r\n---\r\nx" << 10;
        QTest::newRow("first line is text") << "x\n---\n---" << -1;
        // Only exactly three dashes open the block.
        QTest::newRow("four dashes") << "----\n---" << -1;
        // The first closing line ends the block, and the later --- stays body text.
        QTest::newRow("first closing wins") << "---\na\n---\nb\n---\n" << 10;
    }
    void frontMatterEnd()
    {
        QFETCH(QString, text);
        QFETCH(int, end);
        const std::optional<qsizetype> actual = SyntaxColoring::frontMatterEnd(text);
        // Missing front matter maps to -1 so that both outcomes fit one int column.
        QCOMPARE(actual ? int(*actual) : -1, end);
    }

    // In "a: [1] # 2" the whole line first gets pink. The comment span starts at offset 6, the
    // space before the hash, so the digit 2 inside it comes out secondary rather than yellow.
    void spansKeepRuleOrder()
    {
        // The comment is applied after the number and bracket rules, so it wins where they meet.
        const QList<SyntaxSpan> spans = SyntaxColoring::yamlLine(u"a: [1] # 2");
        QCOMPARE(spans.first(), (SyntaxSpan{0, 10, SyntaxRole::Pink}));
        QCOMPARE(spans.last(), (SyntaxSpan{6, 4, SyntaxRole::SecondaryLabel}));
        QCOMPARE(codesOf(SyntaxColoring::roles(10, spans)), u"PLPYYYSSSS");
    }
};

QTEST_GUILESS_MAIN(tst_SyntaxColoring)
#include "tst_SyntaxColoring.moc"
