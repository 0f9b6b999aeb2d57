/*
 * Tests ShowYaml, a line-based reader and editor for the project manifest: parse() yields a
 * ShowManifest with a type, a title and deliverable entries, keyValue() splits one line,
 * entryRange() finds the lines of one entry by slug, and settingDeliverableStatus() rewrites an
 * entry's status and air date while leaving the rest of the text alone. Rows pair manifest text
 * with expected results; entries are compared through describe() so a failure prints the differing
 * fields. The final test feeds an edited manifest back through parse().
 */
#include <optional>

#include <QTest>

#include "core/base/ProjectError.h"
#include "core/project/ShowYaml.h"

using Entry = ShowManifest::Entry;
using OptionalText = std::optional<QString>;
using OptionalRange = std::optional<ShowYaml::EntryRange>;

// Registering these types lets QTest data columns hold them, since row cells are stored as
// QVariant values.
Q_DECLARE_METATYPE(ProjectType)
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(OptionalRange)

namespace {

// Split at line feeds this gives fifteen lines: dashes at indices 3 and 8, and index 14 is the
// empty piece after the final line feed; the second entry has no title line.
const QString kExample = QStringLiteral("type: series\n"
                                        "title: Harbour Lights\n"
                                        "deliverables:\n"
                                        "  - slug: s1e01\n"
                                        "    kind: episode\n"
                                        "    title: \"Pilot\"\n"
                                        "    season: 1\n"
                                        "    number: 1\n"
                                        "  - slug: s1e02\n"
                                        "    kind: episode\n"
                                        "    season: 1\n"
                                        "    number: 2\n"
                                        "    status: shipped\n"
                                        "    air_date: 2025-03-14\n");

// Quotes a present value and writes ~ for an absent one, so an empty string shows as two quotes
// and stays distinct from a missing field.
QString optionalText(const std::optional<QString> &value)
{
    return value ? u'"' + *value + u'"' : QStringLiteral("~");
}

QString optionalNumber(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QStringLiteral("~");
}

// One line per entry, "~" for an absent field, so a failing comparison shows what differs.
QString describe(const QList<Entry> &entries)
{
    QStringList lines;
    for (const Entry &e : entries) {
        // Fields are slug, kind, title, season, number, status and air date joined by '|', the
        // layout the expected strings in readsDeliverables_data follow.
        lines << QStringList{e.slug,
                             e.kind,
                             e.title,
                             optionalNumber(e.season),
                             optionalNumber(e.number),
                             optionalText(e.status),
                             optionalText(e.airDate)}
                     .join(u'|');
    }
    return lines.join(u'\n');
}

QString manifest(const QString &deliverableLines)
{
    // Adds a valid film type and the list opener, so the given entry lines start at line index 2,
    // which the entryRange rows count from.
    return QStringLiteral("type: film\ndeliverables:\n") + deliverableLines;
}

} // namespace

class tst_ShowYaml : public QObject {
    Q_OBJECT

private slots:
    void parsesTheExample()
    {
        // The second entry has no title, so it is expected to take its slug; the first entry's
        // double quotes are stripped.
        const ShowManifest parsed = ShowYaml::parse(kExample);
        ShowManifest expected;
        expected.type = ProjectType::Series;
        expected.title = QStringLiteral("Harbour Lights");
        expected.deliverables = {
            Entry{"s1e01", "episode", "Pilot", 1, 1, std::nullopt, std::nullopt},
            Entry{"s1e02", "episode", "s1e02", 1, 2, "shipped", "2025-03-14"},
        };
        // The described text gives a readable diff first; full equality then also covers type and
        // title.
        QCOMPARE(describe(parsed.deliverables), describe(expected.deliverables));
        QVERIFY(parsed == expected);
    }

    void rejectsManifestsWithoutValidType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        // The type comes only from unindented type lines, must equal one of the lower-case names
        // exactly, and the last such line decides.
        QTest::newRow("only comments") << "# type: series\n   # another\n\n";
        QTest::newRow("no type line") << "title: X\ndeliverables:\n  - slug: a\n";
        QTest::newRow("misspelt") << "type: serie\n";
        QTest::newRow("capitalised") << "type: Series\n";
        // A later type line replaces an earlier valid one even when it is invalid or empty.
        QTest::newRow("later invalid overrides") << "type: film\ntitle: X\ntype: movie\n";
        QTest::newRow("later empty overrides") << "type: film\ntype:\n";
        // The carriage return stays on the value, so series followed by CR is not a valid type.
        QTest::newRow("CR LF line ends") << "type: series\r\ntitle: X\r\n";
        // Space-indented lines are not top level, so neither this nor a type key inside an entry
        // sets the type.
        QTest::newRow("indented type") << "  type: series\n";
        QTest::newRow("type inside an entry") << "deliverables:\n  - type: series\n";
        // Single quotes are not removed, unlike the double quotes in the quoted-type row below.
        QTest::newRow("single quotes") << "type: 'film'\n";
        QTest::newRow("no colon") << "type film\n";
    }

    void rejectsManifestsWithoutValidType()
    {
        QFETCH(QString, text);
        try {
            ShowYaml::parse(text);
            // Reached only if parse returned normally; QFAIL records the failure and leaves the
            // test function.
            QFAIL("parse accepted a manifest without a valid type");
        } catch (const ProjectError &error) {
            QCOMPARE(error.message(), "slatebox.yaml has no valid type");
        }
    }

    void readsTypeAndTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ProjectType>("type");
        QTest::addColumn<QString>("title");
        // With no title line the title defaults to Untitled, but an empty title line gives an
        // empty title, not the default.
        QTest::newRow("no title line") << "type: campaign\n" << ProjectType::Campaign << "Untitled";
        QTest::newRow("empty title") << "type: film\ntitle:\n" << ProjectType::Film << "";
        // Inside double quotes only backslash-quote is unescaped; any other backslash pair, as in
        // the next row, stays as written.
        QTest::newRow("escaped quote")
            << "type: film\ntitle: \"Say \\\"when\\\"\"" << ProjectType::Film << "Say \"when\"";
        QTest::newRow("backslash without quote")
            << "type: film\ntitle: \"a\\nb\"" << ProjectType::Film << "a\\nb";
        QTest::newRow("empty quotes") << "type: film\ntitle: \"\"" << ProjectType::Film << "";
        QTest::newRow("single quotes")
            << "type: film\ntitle: 'Night'" << ProjectType::Film << "'Night'";
        // A single double quote is kept, because quotes are stripped only when they both open and
        // close the value.
        QTest::newRow("lone double quote") << "type: film\ntitle: \"" << ProjectType::Film << "\"";
        // No comment syntax follows a value: the hash and the rest stay in it.
        QTest::newRow("hash is part of the value")
            << "type: film\ntitle: Night # two" << ProjectType::Film << "Night # two";
        QTest::newRow("colons after the first")
            << "type: film\ntitle: Call at 10:30" << ProjectType::Film << "Call at 10:30";
        // The last title line wins wherever the type line sits.
        QTest::newRow("last title wins") << "title: A\ntype: film\ntitle: B\n"
                                         << ProjectType::Film << "B";
        QTest::newRow("last type wins") << "type: bogus\ntype: series\n"
                                        << ProjectType::Series << "Untitled";
        QTest::newRow("quoted type") << "type: \"film\"\n" << ProjectType::Film << "Untitled";
        QTest::newRow("no space after colon") << "type:film\n" << ProjectType::Film << "Untitled";
        // No-break, ideographic, em and narrow no-break spaces around values are trimmed, yet the
        // next row expects a trailing carriage return to survive.
        QTest::newRow("unicode spaces trimmed")
            << QStringLiteral("type:\u00a0film\u3000\ntitle:\t\u2003Dawn\u202f")
            << ProjectType::Film << "Dawn";
        QTest::newRow("CR kept on title") << "type: film\ntitle: Dawn\r\n"
                                          << ProjectType::Film << "Dawn\r";
        // A leading tab does not count as indentation, so the key is still top level.
        QTest::newRow("tab-indented is top level") << "\ttype: film\n"
                                                   << ProjectType::Film << "Untitled";
        QTest::newRow("other keys ignored") << "version: 3\ntype: film\nnotes: x: y\n"
                                            << ProjectType::Film << "Untitled";
        // Keys inside the deliverables list belong to entries and never set project fields.
        QTest::newRow("entry title is not the project title")
            << "type: film\ndeliverables:\n  - slug: a\n    title: Inner\n"
            << ProjectType::Film << "Untitled";
    }

    void readsTypeAndTitle()
    {
        QFETCH(QString, text);
        QFETCH(ProjectType, type);
        QFETCH(QString, title);
        const ShowManifest parsed = ShowYaml::parse(text);
        QCOMPARE(parsed.type, type);
        QCOMPARE(parsed.title, title);
    }

    void readsDeliverables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entries"); // describe() of the expected entries

        // Kind defaults to custom and title to the slug; season, number, status and air date stay
        // absent.
        QTest::newRow("defaults for kind and title")
            << manifest("  - slug: a\n") << "a|custom|a|~|~|~|~";
        // Signed whole numbers are read, the plus sign dropped.
        QTest::newRow("all keys")
            << manifest("  - slug: a\n    kind: recap\n    title: T\n    season: -1\n"
                        "    number: +3\n    status: wip\n    air_date: 2025-01-02\n")
            << "a|recap|T|-1|3|\"wip\"|\"2025-01-02\"";
        // Dash lines start entries, but an entry that never gets a slug is discarded.
        QTest::newRow("entry without slug dropped")
            << manifest("  - kind: opening\n  - slug: b\n") << "b|custom|b|~|~|~|~";
        // Indented keys before the first dash belong to no entry.
        QTest::newRow("keys before the first entry ignored")
            << manifest("  slug: orphan\n  - slug: b\n") << "b|custom|b|~|~|~|~";
        // A dash line without a key still starts an entry, so slug: b names a new entry instead of
        // overwriting a's slug.
        QTest::newRow("dash without key starts an entry")
            << manifest("  - slug: a\n  - just words\n    slug: b\n")
            << "a|custom|a|~|~|~|~\nb|custom|b|~|~|~|~";
        // A bare dash starts nothing, so the kind below it lands on entry a.
        QTest::newRow("lone dash is no entry")
            << manifest("  - slug: a\n  -\n    kind: credits\n") << "a|credits|a|~|~|~|~";
        QTest::newRow("repeated key keeps the last")
            << manifest("  - slug: a\n    kind: x\n    kind: episode\n") << "a|episode|a|~|~|~|~";
        // Within the list any indented line after a dash is read as a key of the current entry,
        // whatever its indent.
        QTest::newRow("deeper indentation reads the same")
            << manifest("    - slug: a\n          kind: opening\n  kind: credits\n")
            << "a|credits|a|~|~|~|~";
        // Blank and comment lines are skipped, but a hash after a value stays in the value.
        QTest::newRow("blank lines and comments inside the list")
            << manifest(
                   "\n# top comment\n  - slug: a\n\n    # note\n    title: A # not a comment\n")
            << "a|custom|A # not a comment|~|~|~|~";
        // A tab-led line counts as top level, so it closes the list and slug: c falls outside it.
        QTest::newRow("tab before the dash ends the list")
            << manifest("  - slug: a\n\t- slug: b\n  - slug: c\n") << "a|custom|a|~|~|~|~";
        QTest::newRow("dash at column 0 ends the list")
            << manifest("- slug: a\n  - slug: b\n") << "";
        // Only a deliverables line with nothing after the colon opens the list; an inline value or
        // a trailing comment does not.
        QTest::newRow("inline empty list") << "type: film\ndeliverables: []\n  - slug: a\n"
                                           << "";
        QTest::newRow("deliverables with a comment is not the list")
            << "type: film\ndeliverables: # none yet\n  - slug: a\n"
            << "";
        QTest::newRow("indented lines before the list ignored")
            << "type: film\n  - slug: early\ndeliverables:\n  - slug: a\n"
            << "a|custom|a|~|~|~|~";
        // An unindented key closes the list, and later indented lines are ignored.
        QTest::newRow("top-level key ends the list")
            << manifest("  - slug: a\nnotes: x\n  - slug: b\n") << "a|custom|a|~|~|~|~";
        // Another deliverables line reopens the list, and entries from both parts accumulate.
        QTest::newRow("second deliverables line reopens")
            << manifest("  - slug: a\nnotes: x\n  - slug: b\ndeliverables:\n  - slug: c\n")
            << "a|custom|a|~|~|~|~\nc|custom|c|~|~|~|~";
        // parse accepts any spacing after the colon and strips double quotes but keeps single
        // quotes in the slug; entryRange below is stricter.
        QTest::newRow("slug spellings the parser accepts")
            << manifest("  - slug:a\n  - slug:  b\n  - slug: 'c'\n  - slug: \"d\"\n")
            << "a|custom|a|~|~|~|~\nb|custom|b|~|~|~|~\n'c'|custom|'c'|~|~|~|~\nd|custom|d|~|~|~|~";
        QTest::newRow("extra space after dash")
            << manifest("  -  slug: a\n") << "a|custom|a|~|~|~|~";
        // The carriage return stays at the end of the slug, and so also in the title taken from
        // it.
        QTest::newRow("CR stays in the value")
            << manifest("  - slug: a\r\n") << "a\r|custom|a\r|~|~|~|~";
        // A present but empty key counts: kind and title become empty instead of taking defaults,
        // and status becomes an empty string rather than absent.
        QTest::newRow("empty values")
            << manifest("  - slug: a\n    kind:\n    title:\n    status:\n") << "a|||~|~|\"\"|~";
    }

    void readsDeliverables()
    {
        QFETCH(QString, text);
        QFETCH(QString, entries);
        QCOMPARE(describe(ShowYaml::parse(text).deliverables), entries);
    }

    void readsWholeNumbers_data()
    {
        // Only one optional sign followed by ASCII digits within the qint64 range is a number;
        // anything else leaves the field absent while the entry is kept.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("number"); // optionalNumber() of the expected field
        QTest::newRow("plain") << "12"
                               << "12";
        QTest::newRow("plus") << "+7"
                              << "7";
        QTest::newRow("minus one") << "-1"
                                   << "-1";
        // Minus zero and leading zeros come out as their plain value.
        QTest::newRow("minus zero") << "-0"
                                    << "0";
        QTest::newRow("leading zeros") << "007"
                                       << "7";
        // The bounds are the qint64 limits, 2^63 - 1 and -2^63; one past either gives no number
        // rather than wrapping.
        QTest::newRow("max") << "9223372036854775807"
                             << "9223372036854775807";
        QTest::newRow("min") << "-9223372036854775808"
                             << "-9223372036854775808";
        QTest::newRow("above max") << "9223372036854775808"
                                   << "~";
        QTest::newRow("below min") << "-9223372036854775809"
                                   << "~";
        QTest::newRow("far above max") << "123456789012345678901234567890"
                                       << "~";
        QTest::newRow("decimal") << "1.0"
                                 << "~";
        QTest::newRow("word") << "one"
                              << "~";
        QTest::newRow("ordinal") << "1st"
                                 << "~";
        QTest::newRow("empty") << ""
                               << "~";
        QTest::newRow("sign only") << "-"
                                   << "~";
        QTest::newRow("two signs") << "+-1"
                                   << "~";
        QTest::newRow("space after sign") << "- 1"
                                          << "~";
        QTest::newRow("inner space") << "1 2"
                                     << "~";
        QTest::newRow("hex") << "0x10"
                             << "~";
        QTest::newRow("exponent") << "1e3"
                                  << "~";
        // Digits from other scripts are refused even though Unicode classes them as decimal
        // digits.
        QTest::newRow("full-width digit") << QStringLiteral("\uff11") << "~";
        QTest::newRow("arabic-indic digit") << QStringLiteral("\u0661") << "~";
    }

    void readsWholeNumbers()
    {
        QFETCH(QString, value);
        QFETCH(QString, number);
        // The same text goes into season and number, so both fields must accept and refuse alike.
        const ShowManifest parsed = ShowYaml::parse(
            manifest("  - slug: a\n    season: " + value + "\n    number: " + value + "\n"));
        QCOMPARE(parsed.deliverables.size(), 1);
        QCOMPARE(optionalNumber(parsed.deliverables[0].season), number);
        QCOMPARE(optionalNumber(parsed.deliverables[0].number), number);
    }

    void keyValue_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isKeyValue");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "kind: episode" << true << "kind"
                               << "episode";
        // A line with no colon is not a pair and yields nullopt.
        QTest::newRow("no colon") << "just words" << false << ""
                                  << "";
        QTest::newRow("empty value") << "status:" << true << "status"
                                     << "";
        // An empty key still makes a pair.
        QTest::newRow("empty key") << ": x" << true << ""
                                   << "x";
        // Spaces and tabs around both key and value are trimmed.
        QTest::newRow("trimmed both sides") << " \tkey \t:\t value  " << true << "key"
                                            << "value";
        QTest::newRow("first colon splits") << "a:b:c" << true << "a"
                                            << "b:c";
        // Double quotes are stripped only when they open and close the trimmed value; a colon
        // inside is kept.
        QTest::newRow("quoted") << "k: \"v: w\"" << true << "k"
                                << "v: w";
        QTest::newRow("quotes only at one end") << "k: \"v" << true << "k"
                                                << "\"v";
        QTest::newRow("escaped quotes") << "k: \"\\\"\\\"\"" << true << "k"
                                        << "\"\"";
        QTest::newRow("single quotes kept") << "k: 'v'" << true << "k"
                                            << "'v'";
        // Trimming happens before unquoting, so spaces inside the quotes survive.
        QTest::newRow("quotes inside spaces") << "k:  \" v \"  " << true << "k"
                                              << " v ";
    }

    void keyValue()
    {
        QFETCH(QString, line);
        QFETCH(bool, isKeyValue);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const auto pair = ShowYaml::keyValue(line);
        QCOMPARE(pair.has_value(), isKeyValue);
        if (pair) {
            QCOMPARE(pair->first, key);
            QCOMPARE(pair->second, value);
        }
    }

    void entryRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<OptionalRange>("range");
        using R = ShowYaml::EntryRange;
        QTest::newRow("first example entry") << kExample << "s1e01" << OptionalRange(R{3, 8, 4});
        // The last entry runs to the end, so end is 14, the empty piece after the final line feed.
        QTest::newRow("last example entry") << kExample << "s1e02" << OptionalRange(R{8, 14, 4});
        QTest::newRow("unknown slug") << kExample << "s1e03" << OptionalRange();
        QTest::newRow("slug is a prefix") << kExample << "s1e0" << OptionalRange();
        QTest::newRow("quoted slug")
            << manifest("  - slug: \"a\"\n") << "a" << OptionalRange(R{2, 3, 4});
        QTest::newRow("slug on a later line") << manifest("  - kind: x\n    slug: a\n  - slug: b\n")
                                              << "a" << OptionalRange(R{2, 4, 4});
        // Unlike parse, only slug, a colon and exactly one space, then a raw or double-quoted
        // value, is matched, so these spellings find nothing.
        QTest::newRow("no space after colon") << manifest("  - slug:a\n") << "a" << OptionalRange();
        QTest::newRow("two spaces after colon")
            << manifest("  - slug:  a\n") << "a" << OptionalRange();
        QTest::newRow("single-quoted slug")
            << manifest("  - slug: 'a'\n") << "a" << OptionalRange();
        // Lines are 2 dash, 3 blank, 4 comment, 5 kind, 6 blank, 7 comment, 8 next dash; the blank
        // and comment between 2 and 5 belong to the entry, but end is 6, leaving the trailing
        // blank and comment outside.
        QTest::newRow("inner blanks inside, trailing outside")
            << manifest("  - slug: a\n\n    # c\n    kind: x\n\n  # next\n  - slug: b\n") << "a"
            << OptionalRange(R{2, 6, 4});
        QTest::newRow("item indent sets key indent")
            << manifest("    - slug: a\n      kind: x\n") << "a" << OptionalRange(R{2, 4, 6});
        QTest::newRow("dash at another indent continues the entry")
            << manifest("  - slug: a\n    - slug: b\n  - slug: c\n") << "b"
            << OptionalRange(R{2, 4, 4});
        // An unindented line ends both the entry and the list.
        QTest::newRow("entry ends at a top-level line")
            << manifest("  - slug: a\nnotes: x\n  kind: y\n") << "a" << OptionalRange(R{2, 3, 4});
        QTest::newRow("outside the list") << "type: film\n  - slug: a\n"
                                          << "a" << OptionalRange();
        QTest::newRow("slug only in a comment")
            << manifest("  # slug: a\n  - slug: b\n") << "a" << OptionalRange();
        QTest::newRow("slug only in another title")
            << manifest("  - slug: b\n    title: slug: a\n") << "a" << OptionalRange();
        // The item indent fixed in the first list still applies after deliverables reopens it, so
        // a dash at column 4 starts no entry.
        QTest::newRow("item indent survives a reopened list")
            << manifest("  - slug: a\nnotes: x\ndeliverables:\n    - slug: b\n") << "b"
            << OptionalRange();
        QTest::newRow("empty slug") << manifest("  - slug: \n") << "" << OptionalRange();
        // Each slug line keeps its carriage return after splitting, so the value does not equal a.
        QTest::newRow("CR LF file") << "deliverables:\r\n  - slug: a\r\n"
                                    << "a" << OptionalRange();
    }

    void entryRange()
    {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QFETCH(OptionalRange, range);
        // Splitting only at line feeds makes indices count as in the rows, and any CR stays on its
        // line.
        const OptionalRange found = ShowYaml::entryRange(text.split(u'\n'), slug);
        QCOMPARE(found.has_value(), range.has_value());
        if (found) {
            QCOMPARE(found->start, range->start);
            QCOMPARE(found->end, range->end);
            QCOMPARE(found->keyIndent, range->keyIndent);
        }
    }

    void settingStatus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("status");
        QTest::addColumn<OptionalText>("airDate");
        QTest::addColumn<QString>("expected");

        // Expected texts are made by editing kExample, so each row shows exactly which lines
        // change.
        QString shippedFirst = kExample;
        shippedFirst.replace("    number: 1\n",
                             "    number: 1\n    status: shipped\n    air_date: 2025-06-01\n");
        // With no status line, status and then air_date are added after the entry's last content
        // line, at its key indent.
        QTest::newRow("appends after the entry's last line")
            << kExample << "s1e01"
            << "shipped" << OptionalText("2025-06-01") << shippedFirst;

        QString revisedSecond = kExample;
        revisedSecond.replace("status: shipped", "status: wip");
        // An existing status line is rewritten in place, and a nullopt air date leaves the
        // existing air_date line untouched.
        QTest::newRow("replaces in place, keeps air date")
            << kExample << "s1e02"
            << "wip" << OptionalText() << revisedSecond;

        QString reshippedSecond = revisedSecond;
        reshippedSecond.replace("status: wip", "status: shipped")
            .replace("2025-03-14", "2026-12-11");
        QTest::newRow("replaces both in place")
            << revisedSecond << "s1e02"
            << "shipped" << OptionalText("2026-12-11") << reshippedSecond;

        // A status key on the dash line is rewritten with its dash kept.
        QTest::newRow("status on the dash line")
            << manifest("  - status: draft\n    slug: a\n") << "a"
            << "shipped" << OptionalText() << manifest("  - status: shipped\n    slug: a\n");
        // A status on a deeper dash line inside the entry is rewritten at the entry's own dash
        // indent.
        QTest::newRow("status on a deeper dash line")
            << manifest("  - slug: a\n        - status: draft\n") << "a"
            << "wip" << OptionalText() << manifest("  - slug: a\n  - status: wip\n");
        // Only the first status line is replaced; later duplicates stay.
        QTest::newRow("only the first matching line")
            << manifest("  - slug: a\n    status: x\n    status: y\n") << "a"
            << "wip" << OptionalText() << manifest("  - slug: a\n    status: wip\n    status: y\n");
        // New keys use the item indent plus two, column 6 here, not the column of existing keys.
        QTest::newRow("key indent from the item indent")
            << manifest("    - slug: a\n        kind: x\n") << "a"
            << "wip" << OptionalText()
            << manifest("    - slug: a\n        kind: x\n      status: wip\n");
        // Keys match whole, so statuses is not taken for status.
        QTest::newRow("similar key is not the key")
            << manifest("  - slug: a\n    statuses: many\n") << "a"
            << "wip" << OptionalText()
            << manifest("  - slug: a\n    statuses: many\n    status: wip\n");
        // No line feed is added at the end when the input had none.
        QTest::newRow("missing final line feed stays missing")
            << manifest("  - slug: a") << "a"
            << "wip" << OptionalText("2025-01-01")
            << manifest("  - slug: a\n    status: wip\n    air_date: 2025-01-01");
        QTest::newRow("trailing empty line kept")
            << manifest("  - slug: a\n\n") << "a"
            << "wip" << OptionalText() << manifest("  - slug: a\n    status: wip\n\n");
        // Insertion happens at the range end, before blanks and comments trailing the entry.
        QTest::newRow("inserts before trailing comments and blanks")
            << manifest("  - slug: a\n\n  # b is next\n  - slug: b\n") << "a"
            << "wip" << OptionalText()
            << manifest("  - slug: a\n    status: wip\n\n  # b is next\n  - slug: b\n");
        QTest::newRow("comments inside the entry kept")
            << manifest("  - slug: a\n    # keep me\n    kind: x # and me\n") << "a"
            << "wip" << OptionalText()
            << manifest("  - slug: a\n    # keep me\n    kind: x # and me\n    status: wip\n");
        // Carriage returns on untouched lines are kept, and the inserted line ends with a bare
        // line feed.
        QTest::newRow("CR on other lines kept")
            << "type: film\r\ntitle: X\ndeliverables:\n  - slug: a\n    title: A\r\nnotes: y\r"
            << "a"
            << "wip" << OptionalText()
            << "type: film\r\ntitle: X\ndeliverables:\n  - slug: a\n    title: A\r\n    status: "
               "wip\nnotes: y\r";
        // Values are written as given, with no quoting or escaping; an empty air date still writes
        // the key followed by a space.
        QTest::newRow("values written raw")
            << manifest("  - slug: a\n") << "a"
            << "\"odd\" # value" << OptionalText("")
            << manifest("  - slug: a\n    status: \"odd\" # value\n    air_date: \n");
        QTest::newRow("other entries untouched")
            << manifest("  - slug: a\n    status: wip\n  - slug: b\n    status: wip\n") << "b"
            << "shipped" << OptionalText()
            << manifest("  - slug: a\n    status: wip\n  - slug: b\n    status: shipped\n");
    }

    void settingStatus()
    {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QFETCH(QString, status);
        QFETCH(OptionalText, airDate);
        QFETCH(QString, expected);
        QCOMPARE(ShowYaml::settingDeliverableStatus(text, slug, status, airDate), expected);
    }

    void settingStatusOfMissingEntryChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        // When entryRange finds no entry the text comes back unchanged, so these rows reuse its
        // matching rules: comments, other values, slug without exactly one space, single quotes
        // and CR-ended slugs all miss.
        QTest::newRow("empty text") << ""
                                    << "a";
        QTest::newRow("unknown slug") << kExample << "s2e01";
        QTest::newRow("slug only in a comment") << manifest("  # slug: a\n  - slug: b\n") << "a";
        QTest::newRow("slug only in another title")
            << manifest("  - slug: b\n    title: slug: a\n") << "a";
        QTest::newRow("slug without space") << manifest("  - slug:a\n") << "a";
        QTest::newRow("single-quoted slug") << manifest("  - slug: 'a'") << "a";
        QTest::newRow("CR LF file") << "type: film\r\ndeliverables:\r\n  - slug: a\r\n"
                                    << "a";
    }

    void settingStatusOfMissingEntryChangesNothing()
    {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(ShowYaml::settingDeliverableStatus(text, slug, "shipped", "2025-01-01"), text);
    }

    void editedManifestReadsBack()
    {
        // After the edit, parse must see the new status and air date on s1e01, while s1e02 equals
        // its parse from the untouched text.
        const QString edited =
            ShowYaml::settingDeliverableStatus(kExample, "s1e01", "shipped", "2025-06-01");
        const ShowManifest parsed = ShowYaml::parse(edited);
        QCOMPARE(parsed.deliverables.size(), 2);
        QCOMPARE(parsed.deliverables[0].status, std::optional<QString>("shipped"));
        QCOMPARE(parsed.deliverables[0].airDate, std::optional<QString>("2025-06-01"));
        QCOMPARE(parsed.deliverables[1], ShowYaml::parse(kExample).deliverables[1]);
    }
};

QTEST_GUILESS_MAIN(tst_ShowYaml)
#include "tst_ShowYaml.moc"
