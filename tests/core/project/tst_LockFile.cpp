/*
 * Exercises LockFile's reading and writing of a lock text that maps input hashes to content
 * addresses under a pins: block. The pins rows fix the line reader's rules: which indentations
 * make a key or a cas line, what closes the block, how CR LF and trimming behave, and that quotes
 * are stripped without escapes. serialize must emit one canonical form sorted by code point, and
 * roundTrip checks that pins reads back what serialize writes. settingPin and removingPin rewrite
 * any text into that form, keep a CR LF file's line ends, and refuse a pin whose hash or address
 * holds a quote or line break.
 */
#include <QTest>

#include "core/base/ProjectError.h"
#include "core/project/LockFile.h"

namespace {

// The canonical text for no pins: serialize gives it for an empty map, and removingPin yields it
// both when the last pin goes and when the input is empty.
const QString kEmptyText = QStringLiteral("version: 1\npins: {}\n");

// "H1=C1;H2=C2" in the map's own order, so failures print both sides.
QString describe(const LockPins &pins)
{
    QStringList parts;
    for (auto it = pins.cbegin(); it != pins.cend(); ++it)
        parts << it.key() + u'=' + it.value();
    return parts.join(u';');
}

} // namespace

class tst_LockFile : public QObject {
    Q_OBJECT

private slots:
    void pins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LockPins>("pins");
        // Without a pins: block that has entries under it, the result is an empty map, including
        // for empty text.
        QTest::newRow("empty text") << "" << LockPins{};
        QTest::newRow("empty map") << kEmptyText << LockPins{};
        QTest::newRow("version alone") << "version: 1\n" << LockPins{};
        QTest::newRow("canonical")
            << "version: 1\npins:\n  \"H1\":\n    cas: \"C1\"\n  \"H2\":\n    cas: \"C2\"\n"
            << LockPins{{"H1", "C1"}, {"H2", "C2"}};
        // Keys and addresses need no quotes; when they are present, one pair of double quotes is
        // stripped.
        QTest::newRow("unquoted") << "pins:\n  H1:\n    cas: C1\n" << LockPins{{"H1", "C1"}};
        // Only double quotes are stripped, so single-quoted values keep their quote marks.
        QTest::newRow("single quotes kept") << "pins:\n  'H1':\n    cas: 'C1'\n"
                                            << LockPins{{"'H1'", "'C1'"}};
        // Backslash escapes are not interpreted: the backslash and the inner quote stay in the
        // value, and only the outer pair goes.
        QTest::newRow("no escapes") << "pins:\n  \"H\\\"\":\n    cas: \"C\\\"\"\n"
                                    << LockPins{{"H\\\"", "C\\\""}};
        // A colon inside the quotes does not split the key, so a:b stays whole, as does the
        // address c:d.
        QTest::newRow("colon inside a quoted hash") << "pins:\n  \"a:b\":\n    cas: \"c:d\"\n"
                                                    << LockPins{{"a:b", "c:d"}};
        // Key lines before any pins: line are outside the block and ignored.
        QTest::newRow("no pins line") << "  \"H1\":\n    cas: C1\n" << LockPins{};
        // A key must be indented by exactly two spaces; a three-space line is not a key.
        QTest::newRow("key indented by three spaces") << "pins:\n   \"H1\":\n    cas: C1\n"
                                                      << LockPins{};
        // The three-space line neither starts a new key nor ends the current one, so the cas below
        // still lands on H1.
        QTest::newRow("three-space key keeps the previous hash")
            << "pins:\n  \"H1\":\n   \"H2\":\n    cas: C1\n"
            << LockPins{{"H1", "C1"}};
        // A cas line is recognised even at the key's own indentation, so two spaces still give H1
        // its address.
        QTest::newRow("cas indented by two spaces") << "pins:\n  \"H1\":\n  cas: C1\n"
                                                    << LockPins{{"H1", "C1"}};
        // A cas line with no current key is dropped.
        QTest::newRow("cas before any key") << "pins:\n    cas: C0\n  \"H1\":\n    cas: C1\n"
                                            << LockPins{{"H1", "C1"}};
        // With several cas lines under one key, the last one wins.
        QTest::newRow("later cas replaces") << "pins:\n  H1:\n    cas: C1\n    cas: C2\n"
                                            << LockPins{{"H1", "C2"}};
        // A key left without a cas line gets no pin at all, not an empty address.
        QTest::newRow("key without cas") << "pins:\n  H1:\n  H2:\n    cas: C2\n"
                                         << LockPins{{"H2", "C2"}};
        QTest::newRow("other lines under a key ignored")
            << "pins:\n  H1:\n    by: someone\n    cas: C1\n    note: x\n"
            << LockPins{{"H1", "C1"}};
        // Comment lines starting with # and blank lines, even inside a key, neither end the block
        // nor drop the current key.
        QTest::newRow("comments and blanks")
            << "# lock\nversion: 1\n\npins:\n  # first\n  H1:\n\n    # the take\n    cas: C1\n"
            << LockPins{{"H1", "C1"}};
        // Whatever follows pins: on its line, that line still opens the block for the indented
        // lines below.
        QTest::newRow("pins with an inline map still opens") << "pins: {}\n  H1:\n    cas: C1\n"
                                                             << LockPins{{"H1", "C1"}};
        // Any unindented line ends the block, so keys after it are ignored.
        QTest::newRow("top-level key closes the block")
            << "pins:\n  H1:\n    cas: C1\nversion: 1\n  H2:\n    cas: C2\n"
            << LockPins{{"H1", "C1"}};
        // Reopening the block with a second pins: line forgets H1, so the cas that follows has no
        // key.
        QTest::newRow("top-level line clears the hash") << "pins:\n  H1:\npins:\n    cas: C1\n"
                                                        << LockPins{};
        // A tab-indented line counts as top level: it ends the block, so neither cas line reaches
        // H1.
        QTest::newRow("tab indent is top level") << "pins:\n  H1:\n\tcas: C1\n    cas: C2\n"
                                                 << LockPins{};
        // Ideographic spaces, tabs and no-break spaces around keys and values are trimmed before
        // the quotes are stripped.
        QTest::newRow("space separators trimmed")
            << QStringLiteral("pins:\n  H1:\u3000\n    cas:\t\u00a0\"C1\" \n")
            << LockPins{{"H1", "C1"}};
        // An empty quoted key and address still make a real pin, mapping empty to empty.
        QTest::newRow("empty hash and address") << "pins:\n  \"\":\n    cas: \"\"\n"
                                                << LockPins{{"", ""}};
        // cas: needs no space after its colon.
        QTest::newRow("cas without space") << "pins:\n  H1:\n    cas:C1\n"
                                           << LockPins{{"H1", "C1"}};
        QTest::newRow("CR LF canonical")
            << "version: 1\r\npins:\r\n  \"H1\":\r\n    cas: \"C1\"\r\n  \"H2\":\r\n"
               "    cas: \"C2\"\r\n"
            << LockPins{{"H1", "C1"}, {"H2", "C2"}};
        QTest::newRow("CR LF unquoted") << "pins:\r\n  H1:\r\n    cas: C1\r\n"
                                        << LockPins{{"H1", "C1"}};
        QTest::newRow("mixed line ends") << "pins:\r\n  H1:\n    cas: C1\r\n"
                                         << LockPins{{"H1", "C1"}};
        // Only one CR before the LF is dropped: H1:\r is then no key, so C1 is orphaned, and C2
        // keeps its second CR.
        QTest::newRow("only one CR belongs to the line end")
            << "pins:\n  H1:\r\r\n    cas: C1\n  H2:\n    cas: C2\r\r\n"
            << LockPins{{"H2", "C2\r"}};
        // A CR that is not followed by LF is part of the value.
        QTest::newRow("CR inside a line is text") << "pins:\n  H1:\n    cas: \"C\r1\"\n"
                                                  << LockPins{{"H1", "C\r1"}};
    }

    void pins()
    {
        QFETCH(QString, text);
        QFETCH(LockPins, pins);
        QCOMPARE(describe(LockFile::pins(text)), describe(pins));
    }

    void serialize_data()
    {
        QTest::addColumn<LockPins>("pins");
        QTest::addColumn<QString>("text");
        // Even with no pins, the version line and an inline empty map are written.
        QTest::newRow("empty") << LockPins{} << kEmptyText;
        QTest::newRow("one") << LockPins{{"H1", "C1"}}
                             << "version: 1\npins:\n  \"H1\":\n    cas: \"C1\"\n";
        // Keys sort by code point, so uppercase B comes before a rather than in a case-folded
        // order.
        QTest::newRow("sorted")
            << LockPins{{"b", "2"}, {"B", "3"}, {"a", "1"}}
            << "version: 1\npins:\n  \"B\":\n    cas: \"3\"\n  \"a\":\n    cas: \"1\"\n"
               "  \"b\":\n    cas: \"2\"\n";
        // UTF-16 puts the surrogate pair of U+1F600 before U+FF01; code points do not.
        QTest::newRow("code-point order")
            << LockPins{{QStringLiteral("\U0001F600"), "x"},
                        {QStringLiteral("\uFF01"), "y"},
                        {QStringLiteral("\u00e9"), "z"}}
            << QStringLiteral("version: 1\npins:\n  \"\u00e9\":\n    cas: \"z\"\n  \"\uFF01\":\n"
                              "    cas: \"y\"\n  \"\U0001F600\":\n    cas: \"x\"\n");
        // Two characters outside the BMP keep their code-point order, which here matches UTF-16
        // order as well.
        QTest::newRow("surrogates among themselves")
            << LockPins{{QStringLiteral("\U00010400"), "b"}, {QStringLiteral("\U00010000"), "a"}}
            << QStringLiteral("version: 1\npins:\n  \"\U00010000\":\n    cas: \"a\"\n"
                              "  \"\U00010400\":\n    cas: \"b\"\n");
        // A key that is a prefix of another sorts first.
        QTest::newRow("prefix first")
            << LockPins{{"ab", "2"}, {"a", "1"}}
            << "version: 1\npins:\n  \"a\":\n    cas: \"1\"\n  \"ab\":\n    cas: \"2\"\n";
    }

    void serialize()
    {
        QFETCH(LockPins, pins);
        QFETCH(QString, text);
        QCOMPARE(LockFile::serialize(pins), text);
    }

    void roundTrip_data()
    {
        QTest::addColumn<LockPins>("pins");
        QTest::newRow("empty") << LockPins{};
        QTest::newRow("hashes") << LockPins{{"9f86d081884c7d65", "sha256:2c26b46b68ffc68f"},
                                            {"0a1b", "cas/0a1b"}};
        QTest::newRow("empty texts") << LockPins{{"", ""}};
        // Leading and trailing spaces and tabs survive only inside the quotes serialize writes,
        // since the reader trims outside them.
        QTest::newRow("spaces kept by the quotes") << LockPins{{" a ", "  "}, {"\tb", "c\t"}};
        QTest::newRow("colons and hashes") << LockPins{{"a: b:", "#c"}, {"#h", "cas: d"}};
        // Values that look like lock-file lines stay data once quoted on a key or cas line.
        QTest::newRow("looks like structure")
            << LockPins{{"pins:", "version: 1"}, {"cas:", "{}"}, {"- x", "'y'"}};
        // U+3000 and U+00A0, which the reader trims outside quotes, and U+2028, a Unicode line
        // separator, must all come back unchanged.
        QTest::newRow("unicode") << LockPins{
            {QStringLiteral("\u3000h\u00a0"), QStringLiteral("\U0001F600")},
            {QStringLiteral("\uFFFF"), QStringLiteral("\u2028")}};
    }

    void roundTrip()
    {
        QFETCH(LockPins, pins);
        QCOMPARE(describe(LockFile::pins(LockFile::serialize(pins))), describe(pins));
        // The direct comparison catches what the joined text can hide, since keys or values
        // holding = or ; can describe the same way.
        QVERIFY(LockFile::pins(LockFile::serialize(pins)) == pins);
    }

    void settingAndRemoving()
    {
        // Setting a pin on empty text writes the canonical form from scratch.
        const QString one = LockFile::settingPin("", "H1", "C1");
        QCOMPARE(one, "version: 1\npins:\n  \"H1\":\n    cas: \"C1\"\n");

        // The new hash is sorted in ahead of H1, not appended.
        const QString two = LockFile::settingPin(one, "H0", "C0");
        QCOMPARE(describe(LockFile::pins(two)), "H0=C0;H1=C1");
        QVERIFY(two.startsWith("version: 1\npins:\n  \"H0\":"));

        const QString replaced = LockFile::settingPin(two, "H1", "C9");
        QCOMPARE(describe(LockFile::pins(replaced)), "H0=C0;H1=C9");

        // Removing one of two pins gives exactly the text that setting only the other would.
        QCOMPARE(LockFile::removingPin(replaced, "H0"), LockFile::settingPin("", "H1", "C9"));
        QCOMPARE(LockFile::removingPin(one, "H1"), kEmptyText);
        // An absent hash leaves already canonical text unchanged; hand-edited text is still
        // rewritten, as handEditedTextBecomesCanonical shows.
        QCOMPARE(LockFile::removingPin(replaced, "H7"), replaced);
        QCOMPARE(LockFile::removingPin("", "H7"), kEmptyText);
    }

    // A file written with CR LF keeps its pins and its line ends through a pin and an unpin.
    void crlfFileKeepsPinsAndLineEnds()
    {
        // Turns every LF into CR LF, so each expectation is the LF canonical text in CR LF form.
        const auto crlf = [](QString text) { return text.replace(u"\n"_qs, u"\r\n"_qs); };
        const QString two =
            crlf("version: 1\npins:\n  \"H1\":\n    cas: \"C1\"\n  \"H2\":\n    cas: \"C2\"\n");

        // A CR LF input gets its new pin and is rewritten canonically with CR LF throughout.
        QCOMPARE(LockFile::settingPin(two, "H0", "C0"),
                 crlf(LockFile::serialize({{"H0", "C0"}, {"H1", "C1"}, {"H2", "C2"}})));
        const QString one = LockFile::removingPin(two, "H1");
        QCOMPARE(one, crlf(LockFile::serialize({{"H2", "C2"}})));
        QCOMPARE(LockFile::removingPin(one, "H2"), crlf(kEmptyText));
        // The first line end decides; a text without one is written with line feeds.
        QCOMPARE(LockFile::settingPin("pins: {}\r\n# note\n", "H", "C"),
                 crlf(LockFile::serialize({{"H", "C"}})));
        // Here the first line end is a bare LF, so the later CR LF does not count and the output
        // uses LF.
        QCOMPARE(LockFile::settingPin("version: 1\npins: {}\r\n", "H", "C"),
                 LockFile::serialize({{"H", "C"}}));
        // With no line end at all, the output falls back to LF.
        QCOMPARE(LockFile::settingPin("pins: {}", "H", "C"), LockFile::serialize({{"H", "C"}}));
    }

    void pinThatCannotBeWrittenIsRefused_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("cas");
        QTest::newRow("quote in the hash") << "H\"1"
                                           << "C1";
        QTest::newRow("quote in the address") << "H1"
                                              << "\"C1\"";
        // A line feed in the hash would break the line structure, here into a second key line, so
        // the row expects a refusal.
        QTest::newRow("line feed in the hash") << "H1\n  \"H2\":"
                                               << "C1";
        QTest::newRow("line feed in the address") << "H1"
                                                  << "C1\n";
        QTest::newRow("carriage return in the hash") << "H1\r"
                                                     << "C1";
        QTest::newRow("carriage return in the address") << "H1"
                                                        << "C\r1";
    }

    void pinThatCannotBeWrittenIsRefused()
    {
        QFETCH(QString, hash);
        QFETCH(QString, cas);
        // A valid canonical text to add to, so any refusal comes from the new pin alone.
        const QString text = LockFile::serialize({{"H0", "C0"}});
        try {
            // This call must throw ProjectError; if it returns at all, the row fails.
            LockFile::settingPin(text, hash, cas);
            QFAIL("settingPin did not refuse the pin");
        } catch (const ProjectError &error) {
            QCOMPARE(error.message(),
                     u"A pin cannot hold a double quote or a line break in its input hash or "
                     "content address."_qs);
        }
    }

    void handEditedTextBecomesCanonical()
    {
        const QString hand =
            "# pinned by hand\nversion: 1\nowner: me\npins:\n  # odd order\n  H2:\n"
            "    cas: C2\n  H1:\n    cas: C1\n";
        // Removing an absent hash still rewrites the text: the comments and the owner line go, and
        // the keys are sorted and quoted.
        QCOMPARE(LockFile::removingPin(hand, "nothing"),
                 "version: 1\npins:\n  \"H1\":\n    cas: \"C1\"\n  \"H2\":\n    cas: \"C2\"\n");
        // Setting a pin to the address it already holds yields the same canonical text.
        QCOMPARE(LockFile::settingPin(hand, "H1", "C1"), LockFile::removingPin(hand, "nothing"));
    }

    void unquote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // unquote strips one pair of double quotes, and only when the text both starts and ends
        // with one.
        QTest::newRow("quoted") << "\"abc\""
                                << "abc";
        QTest::newRow("empty quotes") << "\"\""
                                      << "";
        // A lone quote is both the first and the last character but makes no pair, so it stays.
        QTest::newRow("lone quote") << "\""
                                    << "\"";
        QTest::newRow("opening only") << "\"abc"
                                      << "\"abc";
        QTest::newRow("closing only") << "abc\""
                                      << "abc\"";
        QTest::newRow("single quotes") << "'abc'"
                                       << "'abc'";
        QTest::newRow("no escapes") << "\"a\\\"\""
                                    << "a\\\"";
        // Only the outermost pair goes; the inner quotes remain.
        QTest::newRow("only one pair") << "\"\"a\"\""
                                       << "\"a\"";
        // With spaces outside, the text does not start with a quote, so nothing is stripped;
        // unquote does not trim.
        QTest::newRow("spaces outside") << " \"a\" "
                                        << " \"a\" ";
        QTest::newRow("empty") << ""
                               << "";
    }

    void unquote()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(LockFile::unquote(text), expected);
    }
};

QTEST_GUILESS_MAIN(tst_LockFile)
#include "tst_LockFile.moc"
