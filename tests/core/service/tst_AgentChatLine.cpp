/*
 * Checks how one server-sent-events line is decoded into agent chat events, and how arriving byte
 * pieces are split into such lines. The decode test is table-driven: each row pairs raw bytes with
 * the expected Decoded value, which holds the events in a fixed kind order, an optional error text
 * and the done flag. Further tests cover the 200-character cut applied to dropped lines and the
 * leadingCharacters helper, which keeps whole characters. The last test drives AgentChatLineBuffer
 * by calling append, then nextLine until it returns false, and finally takeRest.
 */
#include <QTest>

#include "core/service/AgentChatLine.h"
#include "core/service/AgentChatLineBuffer.h"

using Decoded = AgentChatLine::Decoded;
using Event = AgentChatEvent;

namespace {

// A successful decode: the given events, no error text, and done as passed in.
Decoded events(QList<Event> list, bool done = false)
{
    return Decoded{std::move(list), std::nullopt, done};
}

// An error line: no events, and done false even when the line also said done true (see the error
// with done row).
Decoded failure(const QString &text)
{
    return Decoded{{}, text, false};
}

// The Dropped event keeps the whole line, data: prefix included, converted from UTF-8.
Decoded dropped(const QByteArray &line)
{
    return events({Event::dropped(QString::fromUtf8(line))});
}

// Matches the usage object of the every-kind row: input and output tokens, model, context window,
// then the breakdown sections systemPrompt, toolDefinitions, rules, projectLayout and
// conversation, in that order.
AgentTurnUsage usage()
{
    return AgentTurnUsage{1200, 85, u"demo-large"_qs, 200000,
                          AgentTurnUsage::PromptBreakdown{500, 300, 100, 50, 250}};
}

} // namespace

class TestAgentChatLine : public QObject {
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Decoded>("expected");

        // Framing: only the exact "data: " prefix carries an event.
        QTest::newRow("empty line") << QByteArray() << Decoded{};
        // Without the space, data: is not the prefix, so the line yields nothing rather than a
        // Dropped event.
        QTest::newRow("no space after colon") << QByteArray(R"(data:{"delta":"x"})") << Decoded{};
        QTest::newRow("event field") << QByteArray("event: message") << Decoded{};
        QTest::newRow("comment") << QByteArray(": keep-alive") << Decoded{};
        QTest::newRow("upper-case field") << QByteArray(R"(DATA: {"delta":"x"})") << Decoded{};
        // The exact prefix with nothing after it is still a data line, and its empty payload is
        // not JSON, so it becomes Dropped.
        QTest::newRow("prefix alone") << QByteArray("data: ") << dropped("data: ");

        // Plain events.
        QTest::newRow("delta") << QByteArray(R"(data: {"delta":"Hi"})")
                               << events({Event::delta(u"Hi"_qs)});
        // An object with no known keys is a valid line that yields no events and no done.
        QTest::newRow("empty object") << QByteArray("data: {}") << events({});
        QTest::newRow("unknown keys ignored") << QByteArray(R"(data: {"delta":"a","future":[1,2]})")
                                              << events({Event::delta(u"a"_qs)});
        // Null reads as absent, so error:null does not fail the line and done:null does not end
        // the turn.
        QTest::newRow("null counts as absent")
            << QByteArray(R"(data: {"delta":null,"reasoning":"r","error":null,"done":null})")
            << events({Event::reasoning(u"r"_qs)});
        // JSON escapes are resolved, and the raw UTF-8 emoji comes through unchanged.
        QTest::newRow("escapes and non-ASCII")
            << QByteArray("data: {\"delta\":\"caf\\u00e9 \\\"quoted\\\"\\n 🎬\"}")
            << events({Event::delta(u"café \"quoted\"\n 🎬"_qs)});

        // Lines that look like the plain one-key delta but are not.
        QTest::newRow("escaped quote before the end")
            << QByteArray(R"(data: {"delta":"a\"})") << dropped(R"(data: {"delta":"a\"})");
        // This line ends in the same quote and brace as a one-key delta but holds a second key, so
        // both keys must still be read.
        QTest::newRow("second key ending like a delta")
            << QByteArray(R"(data: {"delta":"a","title":"b"})")
            << events({Event::delta(u"a"_qs), Event::title(u"b"_qs)});
        // Qt's JSON reader takes a raw tab inside a string; the plain-line reading must agree.
        QTest::newRow("raw tab") << QByteArray("data: {\"delta\":\"a\tb\"}")
                                 << events({Event::delta(u"a\tb"_qs)});
        // The same for the plain one-key reasoning line.
        QTest::newRow("plain reasoning") << QByteArray("data: {\"reasoning\":\"a\tb c\"}")
                                         << events({Event::reasoning(u"a\tb c"_qs)});
        // The escaped quote leaves the string unclosed, so the line is invalid JSON and is dropped
        // rather than read as reasoning.
        QTest::newRow("reasoning with an escaped quote before the end")
            << QByteArray(R"(data: {"reasoning":"a\"})") << dropped(R"(data: {"reasoning":"a\"})");
        // Key order in the line does not set the event order: delta still comes before reasoning.
        QTest::newRow("reasoning then a second key")
            << QByteArray(R"(data: {"reasoning":"a","delta":"b"})")
            << events({Event::delta(u"b"_qs), Event::reasoning(u"a"_qs)});
        // Both escapes are resolved, giving é followed by a single backslash.
        QTest::newRow("reasoning with an escape")
            << QByteArray(R"(data: {"reasoning":"x\u00e9\\"})")
            << events({Event::reasoning(u"x\u00e9\\"_qs)});

        // Order within one line is fixed, whatever the order of the keys.
        QTest::newRow("every kind in one line")
            << QByteArray(R"(data: {"title":"T","usage":{"inputTokens":1200,"outputTokens":85,)"
                          R"("model":"demo-large","contextWindow":200000,"breakdown":{)"
                          R"("systemPrompt":500,"toolDefinitions":300,"rules":100,)"
                          R"("projectLayout":50,"conversation":250}},"delete":{"path":"d.md"},)"
                          R"("asset":{"path":"a.png","dataBase64":"AA=="},)"
                          R"("edit":{"path":"e.md","contents":"new"},)"
                          R"("tool":{"name":"read","detail":"file","args":"{}","result":"ok"},)"
                          R"("status":"read","reasoning":"think","delta":"reply"})")
            << events({Event::delta(u"reply"_qs), Event::reasoning(u"think"_qs),
                       Event::status(u"read"_qs),
                       Event::tool(u"read"_qs, u"file"_qs, u"{}"_qs, u"ok"_qs),
                       Event::edit(u"e.md"_qs, u"new"_qs), Event::asset(u"a.png"_qs, u"AA=="_qs),
                       Event::deleted(u"d.md"_qs), Event::usageReport(usage()),
                       Event::title(u"T"_qs)});
        // detail, args and result are optional; any that are missing stay empty.
        QTest::newRow("tool with only a name") << QByteArray(R"(data: {"tool":{"name":"search"}})")
                                               << events({Event::tool(u"search"_qs, {}, {}, {})});
        // Null optional fields are treated like missing ones.
        QTest::newRow("tool with null optionals")
            << QByteArray(R"(data: {"tool":{"name":"s","detail":null,"args":"a"}})")
            << events({Event::tool(u"s"_qs, {}, u"a"_qs, {})});
        // contextWindow and breakdown may be left out of a usage object.
        QTest::newRow("usage without optionals")
            << QByteArray(R"(data: {"usage":{"inputTokens":3,"outputTokens":4,"model":"m"}})")
            << events({Event::usageReport(AgentTurnUsage{3, 4, u"m"_qs, {}, {}})});

        // done and error.
        QTest::newRow("delta then done") << QByteArray(R"(data: {"delta":"end","done":true})")
                                         << events({Event::delta(u"end"_qs)}, true);
        // done false is the same as no done at all.
        QTest::newRow("done false")
            << QByteArray(R"(data: {"delta":"x","done":false})") << events({Event::delta(u"x"_qs)});
        // An error replaces all of the line's events, so the delta in the same line is not
        // delivered.
        QTest::newRow("error wins over delta")
            << QByteArray(R"(data: {"delta":"x","error":"model overloaded"})")
            << failure(u"model overloaded"_qs);
        // Once there is an error, done is not reported either.
        QTest::newRow("error with done")
            << QByteArray(R"(data: {"error":"e","done":true})") << failure(u"e"_qs);

        // Undecodable lines become dropped, whole line with its prefix.
        QTest::newRow("not JSON") << QByteArray("data: {not json") << dropped("data: {not json");
        // Valid JSON that is not an object is also dropped.
        QTest::newRow("array") << QByteArray("data: [1]") << dropped("data: [1]");
        // A known key missing a required field drops the whole line, not just that one event.
        QTest::newRow("edit lacks contents") << QByteArray(R"(data: {"edit":{"path":"a.md"}})")
                                             << dropped(R"(data: {"edit":{"path":"a.md"}})");
        QTest::newRow("tool lacks name") << QByteArray(R"(data: {"tool":{"detail":"d"}})")
                                         << dropped(R"(data: {"tool":{"detail":"d"}})");
        // A known key holding a value of the wrong type drops the line.
        QTest::newRow("delta is a number")
            << QByteArray(R"(data: {"delta":5})") << dropped(R"(data: {"delta":5})");
        QTest::newRow("done is a string") << QByteArray(R"(data: {"delta":"x","done":"yes"})")
                                          << dropped(R"(data: {"delta":"x","done":"yes"})");
        // An error that is not a string drops the line instead of failing the turn, and the delta
        // goes with it.
        QTest::newRow("error is an object with a delta")
            << QByteArray(R"(data: {"delta":"x","error":{}})")
            << dropped(R"(data: {"delta":"x","error":{}})");
        QTest::newRow("asset is a string")
            << QByteArray(R"(data: {"asset":"a.png"})") << dropped(R"(data: {"asset":"a.png"})");
        // A required field that is null counts as missing, so the line is dropped.
        QTest::newRow("delete path null") << QByteArray(R"(data: {"delete":{"path":null}})")
                                          << dropped(R"(data: {"delete":{"path":null}})");
        // Token counts must be whole numbers; 1.5 drops the line.
        QTest::newRow("usage with fractional tokens")
            << QByteArray(R"(data: {"usage":{"inputTokens":1.5,"outputTokens":4,"model":"m"}})")
            << dropped(R"(data: {"usage":{"inputTokens":1.5,"outputTokens":4,"model":"m"}})");
        // A breakdown must carry all five sections; having only one drops the line.
        QTest::newRow("breakdown lacks a section")
            << QByteArray(R"(data: {"usage":{"inputTokens":1,"outputTokens":4,"model":"m",)"
                          R"("breakdown":{"systemPrompt":1}}})")
            << dropped(R"(data: {"usage":{"inputTokens":1,"outputTokens":4,"model":"m",)"
                       R"("breakdown":{"systemPrompt":1}}})");

        // The body is UTF-8 text: a malformed sequence reads as U+FFFD, the rest of the line stays.
        QTest::newRow("invalid byte in a delta") << QByteArray("data: {\"delta\":\"a\xff b\"}")
                                                 << events({Event::delta(u"a\uFFFD b"_qs)});
        // A lead byte whose continuation is cut off by the closing quote becomes one U+FFFD, and
        // the string still closes.
        QTest::newRow("cut sequence before the closing quote")
            << QByteArray("data: {\"delta\":\"caf\xc3\"}")
            << events({Event::delta(u"caf\uFFFD"_qs)});
        // Each invalid byte becomes its own U+FFFD, two here, and done in the same line is still
        // read.
        QTest::newRow("invalid bytes in an edit")
            << QByteArray(
                   "data: {\"edit\":{\"path\":\"a.md\",\"contents\":\"x\xfe\xffy\"},\"done\":true}")
            << events({Event::edit(u"a.md"_qs, u"x\uFFFD\uFFFDy"_qs)}, true);
        // An invalid byte inside an unknown key does no harm, because that key is ignored.
        QTest::newRow("invalid byte in an unknown key")
            << QByteArray("data: {\"delta\":\"ok\",\"x\xff\":1}")
            << events({Event::delta(u"ok"_qs)});
        // A dropped line keeps the replaced text as well.
        QTest::newRow("undecodable line with an invalid byte")
            << QByteArray("data: {\xff") << events({Event::dropped(u"data: {\uFFFD"_qs)});
    }

    // Compares the whole Decoded value, so events, error and done must all match.
    void decode()
    {
        QFETCH(QByteArray, line);
        QFETCH(Decoded, expected);
        QCOMPARE(AgentChatLine::decode(line), expected);
    }

    // The fixed part before the x run is 42 bytes, so 4958 x bytes make the line exactly 5000. The
    // contents string never closes, so the line is not JSON.
    void droppedLineIsCutTo200Characters()
    {
        const QByteArray line =
            "data: {\"edit\":{\"path\":\"big.md\",\"contents\":" + QByteArray(5000 - 42, 'x');
        QCOMPARE(line.size(), 5000);
        const Decoded decoded = AgentChatLine::decode(line);
        QCOMPARE(decoded.events.size(), 1);
        QCOMPARE(decoded.events[0].kind, Event::Kind::Dropped);
        // The line is all ASCII, so its first 200 bytes equal its first 200 characters, and the
        // kept text still begins with the prefix.
        QCOMPARE(decoded.events[0].text, QString::fromLatin1(line.left(200)));
        QVERIFY(decoded.events[0].text.startsWith(u"data: "));
    }

    void cutNeverSplitsACharacter()
    {
        // 199 letters, then an emoji (a surrogate pair) and a letter with a combining accent.
        const QString line = QString(199, u'a') + u"🎬e\u0301z"_qs;
        // With a limit of 200 the emoji counts as one character although it is two UTF-16 units,
        // so the result is 201 units long.
        QCOMPARE(AgentChatLine::leadingCharacters(line, 200), QString(199, u'a') + u"🎬"_qs);
        // At 201, the e and its combining accent count as a single character and stay together,
        // while z is left out.
        QCOMPARE(AgentChatLine::leadingCharacters(line, 201), QString(199, u'a') + u"🎬e\u0301"_qs);
        // A string shorter than the limit comes back whole.
        QCOMPARE(AgentChatLine::leadingCharacters(u"short"_qs, 200), u"short"_qs);
    }

    // Each row feeds pieces in order and lists the complete lines expected, without line endings,
    // plus the unterminated bytes left over.
    void lineBufferSplitsPieces_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QByteArray>("rest");

        QTest::newRow("one piece")
            << QList<QByteArray>{"a\nb\n"} << QList<QByteArray>{"a", "b"} << QByteArray();
        QTest::newRow("line split in pieces") << QList<QByteArray>{"da", "ta: x", "\nnext"}
                                              << QList<QByteArray>{"data: x"} << QByteArray("next");
        // CRLF, a lone CR and LF each end exactly one line.
        QTest::newRow("CRLF and lone CR")
            << QList<QByteArray>{"a\r\nb\rc\n"} << QList<QByteArray>{"a", "b", "c"} << QByteArray();
        // A CR ending one piece and an LF starting the next form a single line break, not an extra
        // empty line.
        QTest::newRow("CRLF split between pieces")
            << QList<QByteArray>{"a\r", "\nb\n"} << QList<QByteArray>{"a", "b"} << QByteArray();
        // Empty lines come back as empty entries instead of being skipped.
        QTest::newRow("blank lines kept") << QList<QByteArray>{"a\n\n\nb\n"}
                                          << QList<QByteArray>{"a", "", "", "b"} << QByteArray();
        QTest::newRow("many small pieces")
            << QList<QByteArray>{"d", "a", "t", "a", ":", " ", "1", "\n", "2"}
            << QList<QByteArray>{"data: 1"} << QByteArray("2");
    }

    // After each append, nextLine runs until it returns false, so every line is taken as soon as
    // its ending arrives. takeRest returns true, with the leftover bytes, only when an
    // unterminated part remains.
    void lineBufferSplitsPieces()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QByteArray, rest);

        AgentChatLineBuffer buffer;
        QList<QByteArray> seen;
        for (const QByteArray &piece : pieces) {
            buffer.append(piece);
            // QByteArrayView does not own its bytes, so each line is copied with toByteArray
            // before the buffer changes again.
            QByteArrayView line;
            while (buffer.nextLine(line))
                seen.append(line.toByteArray());
        }
        QCOMPARE(seen, lines);
        QByteArray left;
        QCOMPARE(buffer.takeRest(left), !rest.isEmpty());
        QCOMPARE(left, rest);
    }
};

QTEST_GUILESS_MAIN(TestAgentChatLine)
#include "tst_AgentChatLine.moc"
