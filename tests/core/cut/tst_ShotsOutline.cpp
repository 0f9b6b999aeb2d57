/*
 * Tests ShotsOutline, the reader and rewriter for the indentation-based outline text, along with
 * the label helpers and the cache keyed by text. Parsing is checked by flattening the scenes into
 * one dump line per record and comparing strings, so each row shows what the reader keeps, merges
 * or ignores. The video model tests read the model from the first top-level defaults block, then
 * rewrite or insert it, and check that reading, setting and choosing agree and leave the scenes
 * unchanged. A randomized test mixes fragments into texts, so any crash or assertion in the reader
 * ends the run.
 */
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

#include "core/cut/CutBeat.h"
#include "core/cut/CutCamera.h"
#include "core/cut/CutEntityName.h"
#include "core/cut/CutScene.h"
#include "core/cut/CutVideoModel.h"
#include "core/cut/ShotsOutline.h"
#include "core/cut/ShotsOutlineCache.h"

// Rows carry these types through QTest columns, which needs them declared as metatypes.
Q_DECLARE_METATYPE(CutCamera)
Q_DECLARE_METATYPE(CutBeat)

namespace {

// The example outline a new project's deliverable is written in.
const QString kitchenOutline = QStringLiteral(R"(defaults:
  video_model: seedance-2.5
scenes:
  - id: s1
    slugline: INT. KITCHEN - NIGHT
    shots:
      - id: s1-01
        duration: 4
        intent: Establish the kitchen
        cast:
          - ref: characters/ada
            state: tired
        camera:
          framing: wide
          subject: characters/ada
        beats:
          - at: 0
            action: Ada enters
          - at: 2
            character: characters/ada
            text: Hello?
            offscreen: true
  - insert: deliverables/ep2
)");

// The insert item becomes a scene whose id joins its position 1 and its path, with no slugline and
// no shots.
const QString kitchenDump =
    QStringLiteral("scene id='s1' slugline='INT. KITCHEN - NIGHT'\n"
                   "  shot id='s1-01' duration=4 intent='Establish the kitchen'\n"
                   "    cast ref='characters/ada' state='tired'\n"
                   "    camera framing='wide' subject='characters/ada'\n"
                   "    beat at=0 action='Ada enters'\n"
                   "    beat at=2 character='characters/ada' line='Hello?' offscreen\n"
                   "scene id='insert-1-deliverables/ep2' insert='deliverables/ep2'");

// Gives a space, the name and the value in single quotes, or nothing when absent. An empty value
// still prints as name=''.
QString field(const char *name, const std::optional<QString> &value)
{
    return value ? QStringLiteral(" %1='%2'").arg(QLatin1String(name), *value) : QString();
}

// One line per scene, shot and shot detail; absent fields are left out, so an empty value and a
// missing one read differently.
QString dump(const QList<CutScene> &scenes)
{
    QStringList out;
    for (const CutScene &scene : scenes) {
        out << QStringLiteral("scene") + field("id", scene.id) + field("slugline", scene.slugline) +
                   field("insert", scene.insert);
        for (const CutShot &shot : scene.shots) {
            // Duration is always printed because it is a plain number, 0 when unset, not an
            // optional.
            out << QStringLiteral("  shot") + field("id", shot.id) +
                       " duration=" + QString::number(shot.duration) + field("intent", shot.intent);
            for (const CutCastMember &member : shot.cast)
                out << QStringLiteral("    cast") + field("ref", member.ref) +
                           field("state", member.state);
            if (const auto &camera = shot.camera)
                out << QStringLiteral("    camera") + field("framing", camera->framing) +
                           field("angle", camera->angle) + field("movement", camera->movement) +
                           field("subject", camera->subject);
            // A beat's at is printed only when set, and offscreen shows as the bare word.
            for (const CutBeat &beat : shot.beats)
                out << QStringLiteral("    beat") +
                           (beat.at ? " at=" + QString::number(*beat.at) : QString()) +
                           field("action", beat.action) + field("character", beat.character) +
                           field("line", beat.line) +
                           (beat.offscreen ? QStringLiteral(" offscreen") : QString());
        }
    }
    return out.join(u'\n');
}

// Joins the pieces with newlines and no trailing one, the same shape dump produces.
QString lines(std::initializer_list<const char *> pieces)
{
    QStringList out;
    for (const char *piece : pieces)
        out << QString::fromUtf8(piece);
    return out.join(u'\n');
}

// A scene "s" with one shot "a" whose shot-level lines are `shotBody` (indented by 6).
QString oneShot(const QString &shotBody)
{
    // The shot line ends in a newline, so shotBody starts on a fresh line under shot a.
    return QStringLiteral("scenes:\n  - id: s\n    shots:\n      - id: a\n") + shotBody;
}

} // namespace

class TestShotsOutline : public QObject {
    Q_OBJECT

private slots:
    void parseKitchenRecords();
    void parse_data();
    void parse();
    void crlfReadsLikeLf();
    void duration_data();
    void duration();
    void parseNeverFails();

    void entityName_data();
    void entityName();
    void cameraLabel_data();
    void cameraLabel();
    void beatLabel_data();
    void beatLabel();
    void videoModelCases();

    void videoModel_data();
    void videoModel();
    void settingVideoModel_data();
    void settingVideoModel();
    void settingVideoModelTwice_data() { settingVideoModel_data(); }
    void settingVideoModelTwice();
    void choosingVideoModel_data();
    void choosingVideoModel();
    void videoModelKeySpellings_data();
    void videoModelKeySpellings();

    void cacheParsesOnlyChangedText();
};

void TestShotsOutline::parseKitchenRecords()
{
    CutShot shot;
    shot.id = QStringLiteral("s1-01");
    shot.duration = 4;
    shot.intent = QStringLiteral("Establish the kitchen");
    shot.cast = {{QStringLiteral("characters/ada"), QStringLiteral("tired")}};
    CutCamera camera;
    camera.framing = QStringLiteral("wide");
    camera.subject = QStringLiteral("characters/ada");
    shot.camera = camera;
    CutBeat enters;
    enters.at = 0;
    enters.action = QStringLiteral("Ada enters");
    CutBeat hello;
    hello.at = 2;
    hello.character = QStringLiteral("characters/ada");
    hello.line = QStringLiteral("Hello?");
    hello.offscreen = true;
    shot.beats = {enters, hello};

    // The fields go in the order id, slugline, shots, insert. The insert scene has its built id
    // and no slugline.
    CutScene kitchen{
        QStringLiteral("s1"), QStringLiteral("INT. KITCHEN - NIGHT"), {shot}, std::nullopt};
    CutScene insert{QStringLiteral("insert-1-deliverables/ep2"),
                    std::nullopt,
                    {},
                    QStringLiteral("deliverables/ep2")};

    const QList<CutScene> scenes = ShotsOutline::parse(kitchenOutline);
    QCOMPARE(scenes, (QList<CutScene>{kitchen, insert}));
    // Equal records must also hash equally.
    QCOMPARE(qHash(scenes.at(0)), qHash(kitchen));
}

void TestShotsOutline::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    // Scenes are read only under a top-level scenes key, so a shots list elsewhere gives nothing.
    QTest::newRow("no scenes line") << "defaults:\n  video_model: x\nshots:\n  - id: a\n"
                                    << QString();
    QTest::newRow("kitchen") << kitchenOutline << kitchenDump;

    // Scene items must be indented, so dash items at column 0 are not scenes.
    QTest::newRow("scene items at indentation 0")
        << "scenes:\n- id: s1\n  shots:\n  - id: a\n    duration: 3\n"
        << QString();
    // A tab adds no indentation, so tab-led items sit at column 0 and are dropped too.
    QTest::newRow("tab indentation counts as 0") << "scenes:\n\t- id: s1\n\t  shots:\n"
                                                 << QString();
    // Any other top-level key closes the scenes list, and indented items after it stay unread.
    QTest::newRow("other top-level key ends the scenes")
        << "scenes:\n  - id: s1\nnotes: x\n  - id: s2\n"
        << "scene id='s1'";
    // Comment and blank lines at column 0 are skipped without closing the list.
    QTest::newRow("top-level comment does not end the scenes")
        << "scenes:\n  - id: s1\n# aside\n\n  - id: s2\n"
        << "scene id='s1'\nscene id='s2'";
    // A second scenes key reopens the list, but the item indentation set by the first still holds,
    // so the deeper item is ignored.
    QTest::newRow("second scenes list keeps the scene indentation")
        << "scenes:\n  - id: s1\nother:\nscenes:\n    - id: deeper\n  - id: s2\n"
        << "scene id='s1'\nscene id='s2'";

    // An insert scene's id is insert-, then its index among all scene items, plain ones included,
    // then a hyphen and the path. Here the indexes are 0 and 2.
    QTest::newRow("insert scenes count the scenes before them")
        << "scenes:\n  - insert: deliverables/cold-open\n  - id: s1\n  - insert: deliverables/ep2\n"
        << lines({"scene id='insert-0-deliverables/cold-open' insert='deliverables/cold-open'",
                  "scene id='s1'",
                  "scene id='insert-2-deliverables/ep2' insert='deliverables/ep2'"});
    // Only the first colon splits key from value, so a time in the slugline survives. Unknown
    // scene keys are dropped.
    QTest::newRow("slugline with colons, other scene keys ignored")
        << "scenes:\n  - id: s1\n    title: nope\n    slugline: INT. HOUSE - 10:30\n"
        << "scene id='s1' slugline='INT. HOUSE - 10:30'";
    // Once shots has begun, a slugline at scene indentation no longer reaches the scene.
    QTest::newRow("slugline after shots is not the scene's")
        << "scenes:\n  - id: s1\n    shots:\n      - id: a\n    slugline: late\n"
        << "scene id='s1'\n  shot id='a' duration=0";

    // Inside shots, any id item starts a shot at any indentation. Before shots, the same
    // odd-indented item is ignored.
    QTest::newRow("id item at another indentation inside shots is a shot")
        << "scenes:\n  - id: s1\n    shots:\n      - id: a\n   - id: b\n"
        << "scene id='s1'\n  shot id='a' duration=0\n  shot id='b' duration=0";
    QTest::newRow("id item at another indentation before shots is nothing")
        << "scenes:\n  - id: s1\n    - id: b\n    shots:\n"
        << "scene id='s1'";
    QTest::newRow("insert item at another indentation is nothing")
        << "scenes:\n  - id: s1\n    shots:\n      - insert: x\n"
        << "scene id='s1'";
    // Shot keys with no shot yet to hold them are dropped.
    QTest::newRow("shot keys before the first shot")
        << "scenes:\n  - id: s1\n    shots:\n      duration: 4\n      cast:\n        - ref: a\n"
        << "scene id='s1'";
    // Keys before the first scene item are ignored. The dash item at scene indentation becomes
    // scene a, and its duration is lost because no shot was opened.
    QTest::newRow("keys before the first scene")
        << "scenes:\n  slugline: x\n  shots:\n  - id: a\n    duration: 2\n"
        << "scene id='a'";
    // A new scene ends the previous shots list, so b under s2 without s2's own shots key is no
    // shot.
    QTest::newRow("a new scene closes the shots list")
        << "scenes:\n  - id: s1\n    shots:\n      - id: a\n  - id: s2\n      - id: b\n"
        << "scene id='s1'\n  shot id='a' duration=0\nscene id='s2'";
    // Shot keys apply to the latest shot at any indentation, here setting b's duration to 9.
    QTest::newRow("shot key at scene indentation changes the last shot")
        << oneShot("      - id: b\n    duration: 9\n")
        << "scene id='s'\n  shot id='a' duration=0\n  shot id='b' duration=9";

    // An inline list after cast is not read, and the dash item below it then adds no member
    // either.
    QTest::newRow("flow-style cast is no cast") << oneShot("      cast: [a, b]\n        - ref: c\n")
                                                << "scene id='s'\n  shot id='a' duration=0";
    QTest::newRow("cast members and states")
        << oneShot("      cast:\n        - ref: characters/ada\n          state: tired\n"
                   "        - ref: characters/bo\n")
        << lines({"scene id='s'", "  shot id='a' duration=0",
                  "    cast ref='characters/ada' state='tired'", "    cast ref='characters/bo'"});
    // A state with no member above it, and an item keyed other than ref, add nothing.
    QTest::newRow("state without a member above")
        << oneShot("      cast:\n          state: lost\n        - name: x\n")
        << "scene id='s'\n  shot id='a' duration=0";

    // An id item inside a beats block ends the block and starts a new shot instead of a beat.
    QTest::newRow("id item inside beats starts a shot")
        << oneShot("      beats:\n        - at: 1\n        - id: b\n          action: x\n")
        << lines({"scene id='s'", "  shot id='a' duration=0", "    beat at=1",
                  "  shot id='b' duration=0"});
    // The same holds inside cast, and the later ref item is not carried into shot b.
    QTest::newRow("id item inside cast starts a shot")
        << oneShot("      cast:\n        - ref: r\n        - id: b\n        - ref: q\n")
        << lines({"scene id='s'", "  shot id='a' duration=0", "    cast ref='r'",
                  "  shot id='b' duration=0"});
    // Each dash item in beats opens a beat whatever its key. Text fills the line, a non-number at
    // is dropped, and only lowercase true sets offscreen.
    QTest::newRow("every beats item starts a beat")
        << oneShot("      beats:\n        - note: x\n          text: Hi\n        - at: soon\n"
                   "          offscreen: True\n        - offscreen: true\n")
        << lines({"scene id='s'", "  shot id='a' duration=0", "    beat line='Hi'", "    beat",
                  "    beat offscreen"});
    // A repeated key overwrites the earlier value, and an unreadable second at clears the first.
    QTest::newRow("later beat keys replace earlier ones")
        << oneShot("      beats:\n        - at: 1\n          at: x\n          action: a\n"
                   "          action: b\n")
        << lines({"scene id='s'", "  shot id='a' duration=0", "    beat action='b'"});

    // A second camera block adds to the same camera, with later values replacing earlier ones
    // field by field.
    QTest::newRow("second camera block merges")
        << oneShot("      camera:\n        framing: wide\n        angle: low\n      beats:\n"
                   "      camera:\n        angle: high\n        movement: dolly\n")
        << lines({"scene id='s'", "  shot id='a' duration=0",
                  "    camera framing='wide' angle='high' movement='dolly'"});
    // An unknown key inside camera still creates a camera with no fields set.
    QTest::newRow("any key inside camera makes a camera")
        << oneShot("      camera:\n        lens: 35mm\n")
        << lines({"scene id='s'", "  shot id='a' duration=0", "    camera"});
    // A camera key with an inline value opens no block, so the indented framing below it is
    // ignored.
    QTest::newRow("camera with a value is no block")
        << oneShot("      camera: wide\n        framing: close\n")
        << "scene id='s'\n  shot id='a' duration=0";
    // A line back at the block's own indentation closes the block, so the deeper angle after it no
    // longer reaches the camera.
    QTest::newRow("a line at the block's indentation ends it")
        << oneShot("      camera:\n        framing: wide\n      intent: Go\n        angle: low\n")
        << lines({"scene id='s'", "  shot id='a' duration=0 intent='Go'",
                  "    camera framing='wide'"});
    // A new shot closes the cast block, so the state under b does not attach to a's member.
    QTest::newRow("blocks belong to the shot above")
        << oneShot("      cast:\n        - ref: r\n      - id: b\n        state: s\n")
        << lines({"scene id='s'", "  shot id='a' duration=0", "    cast ref='r'",
                  "  shot id='b' duration=0"});

    // Double-quoted values lose their quotes and have backslash escapes undone. Single quotes and
    // a lone double quote are kept as text.
    QTest::newRow("escaped quotes in a quoted value")
        << oneShot("      intent: \"She says \\\"hi\\\" twice\"\n")
        << "scene id='s'\n  shot id='a' duration=0 intent='She says \"hi\" twice'";
    QTest::newRow("single quotes stay")
        << oneShot("      intent: 'as is'\n")
        << "scene id='s'\n  shot id='a' duration=0 intent=''as is''";
    QTest::newRow("a lone quote stays")
        << oneShot("      intent: \"\n") << "scene id='s'\n  shot id='a' duration=0 intent='\"'";
    // A line whose first non-space character is # is a comment at any indentation, but a # inside
    // a value stays.
    QTest::newRow("comments and hashes in values")
        << oneShot("      # duration: 9\n        #intent: no\n      intent: take #2\n")
        << "scene id='s'\n  shot id='a' duration=0 intent='take #2'";
    // A key with nothing after the colon gives an empty value, which the dump shows apart from an
    // absent one.
    QTest::newRow("empty values and ids")
        << "scenes:\n  - id:\n    shots:\n      - id:\n        intent:\n"
        << "scene id=''\n  shot id='' duration=0 intent=''";

    // Bare dashes, keys without colons and empty keys are ignored, but a dash item under beats
    // still opens an empty beat.
    QTest::newRow("malformed lines")
        << "scenes:\n  -\n  - \n  -id: x\n  - :\n  - \"\n  :\n  - id\n    shots\n  - id: s\n"
           "    shots:\n      - id: a\n      - :\n      cast:\n        -\n        - ref\n"
           "        state\n      duration\n      beats:\n        - :\n        :\n"
        << lines({"scene id='s'", "  shot id='a' duration=0", "    beat"});
}

void TestShotsOutline::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(dump(ShotsOutline::parse(text)), expected);
}

void TestShotsOutline::crlfReadsLikeLf()
{
    QString crlf = kitchenOutline;
    // The same text with CR LF line ends must give the same scenes and the same model.
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QCOMPARE(ShotsOutline::parse(crlf), ShotsOutline::parse(kitchenOutline));
    QCOMPARE(ShotsOutline::videoModel(crlf), QStringLiteral("seedance-2.5"));

    // Only one carriage return belongs to the line end; others are text.
    QCOMPARE(dump(ShotsOutline::parse(oneShot("      intent: a\r\r\n"))),
             QStringLiteral("scene id='s'\n  shot id='a' duration=0 intent='a\r'"));
    QCOMPARE(dump(ShotsOutline::parse(oneShot("      intent: a\rb\n"))),
             QStringLiteral("scene id='s'\n  shot id='a' duration=0 intent='a\rb'"));
}

void TestShotsOutline::duration_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("whole") << "4" << qint64(4);
    QTest::newRow("plus sign") << "+4" << qint64(4);
    QTest::newRow("minus sign") << "-3" << qint64(-3);
    QTest::newRow("quoted") << "\"4\"" << qint64(4);
    // Only an optional sign followed by ASCII digits counts; fractions, units, spaces, hex and
    // other digits all read as 0.
    QTest::newRow("fraction") << "4.5" << qint64(0);
    QTest::newRow("unit") << "4s" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("sign only") << "+" << qint64(0);
    QTest::newRow("two signs") << "+-4" << qint64(0);
    QTest::newRow("inner space") << "4 0" << qint64(0);
    QTest::newRow("hex") << "0x4" << qint64(0);
    QTest::newRow("non-ASCII digit") << QStringLiteral("４") << qint64(0);
    // The exact qint64 limits parse, while one past the maximum overflows and reads as 0.
    QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
    QTest::newRow("too large") << "9223372036854775808" << qint64(0);
    QTest::newRow("far too large") << "123456789012345678901234567890" << qint64(0);
}

// `duration` and a beat's `at` read numbers by the same rule; a bad duration keeps the old one.
void TestShotsOutline::duration()
{
    QFETCH(QString, value);
    QFETCH(qint64, expected);

    const QList<CutScene> scenes = ShotsOutline::parse(
        oneShot("      duration: " + value + "\n      beats:\n        - at: " + value + "\n"));
    QCOMPARE(scenes.at(0).shots.at(0).duration, expected);
    const std::optional<qint64> at = scenes.at(0).shots.at(0).beats.at(0).at;
    // A readable at is stored and a bad one leaves at unset, so in these rows at is set exactly
    // when expected is non-zero.
    QCOMPARE(at.has_value(), expected != 0);
    QCOMPARE(at.value_or(0), expected);

    const QList<CutScene> kept =
        ShotsOutline::parse(oneShot("      duration: 7\n      duration: " + value + "\n"));
    // A bad second duration leaves the earlier 7 in place.
    QCOMPARE(kept.at(0).shots.at(0).duration, expected != 0 ? expected : 7);
}

// Fragments of the outline's grammar shuffled into random line soups: a crash or an assertion in
// the reader would end the test.
void TestShotsOutline::parseNeverFails()
{
    const QStringList pieces = {
        "scenes:",
        "defaults:",
        "- ",
        "-",
        "id:",
        "insert:",
        "shots:",
        "cast:",
        "camera:",
        "beats:",
        "ref: x",
        "state: y",
        "at: 3",
        "duration: 4",
        "intent: \"q\\\"\"",
        ":",
        "\"",
        "#",
        "\t",
        "\r",
        " ",
        "   ",
        "video_model: m",
        "- id: a",
        "- insert: b",
        "text: t",
        "offscreen: true",
        "framing: f",
        "-9223372036854775809",
        "é",
    };
    // A fixed seed feeds the same 3000 texts on every run, so any failure repeats.
    QRandomGenerator random(20261211);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int lineCount = random.bounded(1, 24);
        for (int line = 0; line < lineCount; ++line) {
            // Each line gets 0 to 8 leading spaces and 0 to 3 pieces. One line in eight lacks its
            // newline and runs into the next.
            text += QString(random.bounded(0, 9), u' ');
            const int pieceCount = random.bounded(0, 4);
            for (int piece = 0; piece < pieceCount; ++piece)
                text += pieces.at(random.bounded(pieces.size()));
            if (random.bounded(8) != 0)
                text += u'\n';
        }
        const QList<CutScene> scenes = ShotsOutline::parse(text);
        for (const CutScene &scene : scenes) {
            // Whatever the text holds, an insert scene's id keeps the insert- prefix and ends in
            // its path.
            if (scene.insert)
                QVERIFY(scene.id.startsWith("insert-") && scene.id.endsWith(*scene.insert));
        }
        const QString rewritten = ShotsOutline::settingVideoModel(text, QStringLiteral("m"));
        // Any text the setter changes must then read back a model.
        if (rewritten != text)
            QCOMPARE(ShotsOutline::videoModel(rewritten).has_value(), true);
    }
}

void TestShotsOutline::entityName_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("expected");

    // The last non-empty path segment is split on hyphens, empty parts are dropped, and each word
    // is capitalized with the rest lowercased, so MARY--jane becomes Mary Jane.
    QTest::newRow("path") << "characters/ada"
                          << "Ada";
    QTest::newRow("hyphenated") << "characters/old-tom"
                                << "Old Tom";
    QTest::newRow("upper case, trailing slash") << "characters/MARY--jane/"
                                                << "Mary Jane";
    QTest::newRow("bare name") << "ada"
                               << "Ada";
    QTest::newRow("underscore is no separator") << "locations/back_yard"
                                                << "Back_yard";
    QTest::newRow("stray hyphens") << "-x--y-"
                                   << "X Y";
    QTest::newRow("empty") << ""
                           << "";
    // Only slashes leave no segment, which gives an empty name.
    QTest::newRow("only slashes") << "///"
                                  << "";
}

void TestShotsOutline::entityName()
{
    QFETCH(QString, ref);
    QFETCH(QString, expected);
    QCOMPARE(cutEntityName(ref), expected);
}

void TestShotsOutline::cameraLabel_data()
{
    QTest::addColumn<CutCamera>("camera");
    QTest::addColumn<std::optional<QString>>("expected");

    QTest::newRow("nothing") << CutCamera{} << std::optional<QString>();
    // The parts that are present are joined by a middle dot in the order framing, angle, movement,
    // with the subject shown as on plus its display name. A camera with no parts gives no label.
    QTest::newRow("all") << CutCamera{"wide", "low", "dolly in", "characters/old-tom"}
                         << std::optional<QString>("wide · low · dolly in · on Old Tom");
    QTest::newRow("subject only") << CutCamera{{}, {}, {}, "characters/ada"}
                                  << std::optional<QString>("on Ada");
    QTest::newRow("angle and movement")
        << CutCamera{{}, "high", "pan", {}} << std::optional<QString>("high · pan");
}

void TestShotsOutline::cameraLabel()
{
    QFETCH(CutCamera, camera);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(camera.label(), expected);
}

void TestShotsOutline::beatLabel_data()
{
    QTest::addColumn<CutBeat>("beat");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << CutBeat{} << "";
    // A time alone leaves the colon with nothing after it.
    QTest::newRow("time only") << CutBeat{3, {}, {}, {}, false} << "at 3s:";
    QTest::newRow("action") << CutBeat{0, "Ada enters", {}, {}, false} << "at 0s: Ada enters";
    // The order is the at prefix, the action, the speaker's name, (O.S.) when offscreen, then a
    // colon and the line in curly quotes. A speaker with no line adds nothing.
    QTest::newRow("everything") << CutBeat{2, "Door slams", "characters/ada", "Hello?", true}
                                << QStringLiteral("at 2s: Door slams Ada (O.S.): “Hello?”");
    QTest::newRow("line without speaker")
        << CutBeat{{}, {}, {}, "Hi", false} << QStringLiteral(": “Hi”");
    QTest::newRow("offscreen without speaker")
        << CutBeat{{}, {}, {}, "Hi", true} << QStringLiteral(" (O.S.): “Hi”");
    QTest::newRow("speaker without line") << CutBeat{{}, {}, "characters/ada", {}, true} << "";
}

void TestShotsOutline::beatLabel()
{
    QFETCH(CutBeat, beat);
    QFETCH(QString, expected);
    QCOMPARE(beat.label(), expected);
}

void TestShotsOutline::videoModelCases()
{
    using namespace CutVideoModels;
    // There are exactly two cases, each with a raw outline value and a display name. The raw
    // lookup is case-sensitive.
    QCOMPARE(allCases.size(), size_t(2));
    QCOMPARE(rawValue(allCases[0]), QStringLiteral("seedance-2.5"));
    QCOMPARE(displayName(allCases[0]), QStringLiteral("Seedance 2.5"));
    QCOMPARE(rawValue(allCases[1]), QStringLiteral("minimax-h3"));
    QCOMPARE(displayName(allCases[1]), QStringLiteral("MiniMax H3"));
    QCOMPARE(fromRawValue(QStringLiteral("minimax-h3")), CutVideoModel::MinimaxH3);
    QCOMPARE(fromRawValue(QStringLiteral("Seedance-2.5")), std::nullopt);

    // The picker falls back to MiniMax H3 for anything but an exact raw value.
    QCOMPARE(fromOutline(std::nullopt), CutVideoModel::MinimaxH3);
    QCOMPARE(fromOutline(QStringLiteral("seedance-2.5")), CutVideoModel::Seedance25);
    // The trailing space is not trimmed, so this also falls back.
    QCOMPARE(fromOutline(QStringLiteral("seedance-2.5 ")), CutVideoModel::MinimaxH3);
    QCOMPARE(fromOutline(QStringLiteral("veo")), CutVideoModel::MinimaxH3);

    // Catalog ids map to display names only on an exact match, and unknown or differently cased
    // ids come back unchanged.
    QCOMPARE(displayNameForCatalogId(QStringLiteral("fal/minimax/h3")),
             QStringLiteral("MiniMax H3"));
    QCOMPARE(displayNameForCatalogId(QStringLiteral("fal/bytedance/seedance-2.5")),
             QStringLiteral("Seedance 2.5"));
    QCOMPARE(displayNameForCatalogId(QStringLiteral("FAL/minimax/h3")),
             QStringLiteral("FAL/minimax/h3"));
    QCOMPARE(displayNameForCatalogId(QStringLiteral("minimax-h3")), QStringLiteral("minimax-h3"));
}

void TestShotsOutline::videoModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("expected");

    const std::optional<QString> none;
    QTest::newRow("kitchen") << kitchenOutline << std::optional<QString>("seedance-2.5");
    QTest::newRow("empty") << QString() << none;
    // Only a top-level defaults block is searched, so the same key under scenes or at the top
    // level is not read.
    QTest::newRow("no defaults") << "scenes:\n  video_model: x\nvideo_model: y\n" << none;
    QTest::newRow("quoted") << "defaults:\n  video_model: \"minimax-h3\"\n"
                            << std::optional<QString>("minimax-h3");
    // A video_model line at any depth inside the block counts, and the first one found wins.
    QTest::newRow("any depth, first wins")
        << "defaults:\n  other:\n      video_model: a\n  video_model: b\n"
        << std::optional<QString>("a");
    // The block ends at the next top-level key.
    QTest::newRow("after the block ends") << "defaults:\n  fps: 24\nscenes:\n  video_model: x\n"
                                          << none;
    QTest::newRow("comments skipped")
        << "defaults:\n# top\n  # video_model: a\n\n  video_model: b\n"
        << std::optional<QString>("b");
    // A tab-indented line counts as top level and ends the block at once.
    QTest::newRow("tab-indented line ends the block") << "defaults:\n\tvideo_model: a\n" << none;
    QTest::newRow("empty value") << "defaults:\n  video_model:\n" << std::optional<QString>("");
}

void TestShotsOutline::videoModel()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(ShotsOutline::videoModel(text), expected);
}

void TestShotsOutline::settingVideoModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QString kitchenMinimax = kitchenOutline;
    kitchenMinimax.replace(QStringLiteral("seedance-2.5"), QStringLiteral("minimax-h3"));
    QTest::newRow("kitchen") << kitchenOutline << kitchenMinimax;
    // The whole model line is replaced at its own indentation, dropping its quotes and trailing
    // comment. Every other line keeps its exact text.
    QTest::newRow("rewrites the line, dropping what else it held")
        << "# head\ndefaults:\n    video_model: \"x\"  # old\n\tkept\t\nscenes:\n"
        << "# head\ndefaults:\n    video_model: minimax-h3\n\tkept\t\nscenes:\n";
    // An empty block gets a new line indented by two spaces.
    QTest::newRow("block without children") << "defaults:\nscenes:\n"
                                            << "defaults:\n  video_model: minimax-h3\nscenes:\n";
    // When the text has no final newline, one is added before the new line.
    QTest::newRow("block at the end without a line feed")
        << "scenes:\ndefaults:"
        << "scenes:\ndefaults:\n  video_model: minimax-h3";
    // The new line goes after the block's last real child, at that child's indentation (here four
    // spaces), ahead of trailing comments and blank lines.
    QTest::newRow("inserted after the last child, at its indentation")
        << "defaults:\n  fps: 24\n    deep: 1\n  # note\n\nscenes:\n"
        << "defaults:\n  fps: 24\n    deep: 1\n    video_model: minimax-h3\n  # note\n\nscenes:\n";
    // Only the first defaults block changes, even when a later one already has the key.
    QTest::newRow("only the first defaults block")
        << "defaults:\n  fps: 24\ndefaults:\n  video_model: x\n"
        << "defaults:\n  fps: 24\n  video_model: minimax-h3\ndefaults:\n  video_model: x\n";
    QTest::newRow("indented defaults is no block") << "scenes:\n  defaults:\n    video_model: x\n"
                                                   << "scenes:\n  defaults:\n    video_model: x\n";
    // Without a top-level block the setter leaves the text alone; choosingVideoModel adds a block
    // instead.
    QTest::newRow("no defaults") << "video_model: x\nscenes:\n"
                                 << "video_model: x\nscenes:\n";
    QTest::newRow("empty") << QString() << QString();
    // Lines that are rewritten or inserted end in CR LF when the text uses it.
    QTest::newRow("CR LF rewrite") << "defaults:\r\n  video_model: x\r\nscenes:\r\n"
                                   << "defaults:\r\n  video_model: minimax-h3\r\nscenes:\r\n";
    QTest::newRow("CR LF insert")
        << "defaults:\r\n  fps: 24\r\nscenes:\r\n"
        << "defaults:\r\n  fps: 24\r\n  video_model: minimax-h3\r\nscenes:\r\n";
}

void TestShotsOutline::settingVideoModel()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ShotsOutline::settingVideoModel(text, QStringLiteral("minimax-h3")), expected);
}

void TestShotsOutline::settingVideoModelTwice()
{
    QFETCH(QString, text);
    const QString once = ShotsOutline::settingVideoModel(text, QStringLiteral("minimax-h3"));
    // Setting the same value again changes nothing more, and any change reads back as the new
    // model.
    QCOMPARE(ShotsOutline::settingVideoModel(once, QStringLiteral("minimax-h3")), once);
    if (once != text)
        QCOMPARE(ShotsOutline::videoModel(once), QStringLiteral("minimax-h3"));
}

void TestShotsOutline::choosingVideoModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // With no block, a new defaults block goes at the very top of the text.
    QTest::newRow("no defaults: a block on top")
        << "scenes:\n  - id: s1\n"
        << "defaults:\n  video_model: minimax-h3\nscenes:\n  - id: s1\n";
    // A top-level video_model outside any defaults block stays as it is, and a block is still
    // added.
    QTest::newRow("a stray key is no block") << "video_model: x\nscenes:\n"
                                             << "defaults:\n  video_model: minimax-h3\n"
                                                "video_model: x\nscenes:\n";
    QTest::newRow("empty") << QString() << "defaults:\n  video_model: minimax-h3\n";
    QTest::newRow("CR LF") << "scenes:\r\n"
                           << "defaults:\r\n  video_model: minimax-h3\r\nscenes:\r\n";
    QTest::newRow("a block is rewritten in place")
        << "# head\ndefaults:\n  video_model: x\nscenes:\n"
        << "# head\ndefaults:\n  video_model: minimax-h3\nscenes:\n";
    QTest::newRow("an empty block gets the line")
        << "scenes:\ndefaults:\n"
        << "scenes:\ndefaults:\n  video_model: minimax-h3\n";
}

// The picker's choice always lands in the file, where the reader finds it, and the scenes stay.
void TestShotsOutline::choosingVideoModel()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString chosen = ShotsOutline::choosingVideoModel(text, QStringLiteral("minimax-h3"));
    QCOMPARE(chosen, expected);
    QCOMPARE(ShotsOutline::videoModel(chosen), QStringLiteral("minimax-h3"));
    // The scenes must parse the same before and after, and choosing the same model again changes
    // nothing.
    QCOMPARE(ShotsOutline::parse(chosen), ShotsOutline::parse(text));
    QCOMPARE(ShotsOutline::choosingVideoModel(chosen, QStringLiteral("minimax-h3")), chosen);
}

void TestShotsOutline::videoModelKeySpellings_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<QString>>("read");

    const std::optional<QString> none;
    QTest::newRow("plain") << "video_model: x" << std::optional<QString>("x");
    QTest::newRow("space before the colon") << "video_model : x" << std::optional<QString>("x");
    QTest::newRow("no space after the colon") << "video_model:x" << std::optional<QString>("x");
    QTest::newRow("tabs around the colon") << "video_model\t:\tx" << std::optional<QString>("x");
    QTest::newRow("empty value") << "video_model :" << std::optional<QString>("");
    // Spaces or tabs around the colon are allowed. Quotes, another letter case, extra letters, a
    // list dash or a missing colon make it some other key.
    QTest::newRow("quoted key") << "\"video_model\": x" << none;
    QTest::newRow("longer key") << "video_models: x" << none;
    QTest::newRow("other letter case") << "Video_model: x" << none;
    QTest::newRow("list item") << "- video_model: x" << none;
    QTest::newRow("no colon") << "video_model x" << none;
}

// Reading and setting agree on which line holds the model: a line that `videoModel` reads is the
// line `settingVideoModel` rewrites, and any other line gets a new one below it.
void TestShotsOutline::videoModelKeySpellings()
{
    QFETCH(QString, line);
    QFETCH(std::optional<QString>, read);
    const QString text = "defaults:\n  " + line + "\nscenes:\n";
    QCOMPARE(ShotsOutline::videoModel(text), read);

    // When the line reads, it is rewritten in place at two spaces. Otherwise it stays, and a new
    // line goes below it.
    const QString expected =
        read ? QStringLiteral("defaults:\n  video_model: minimax-h3\nscenes:\n")
             : "defaults:\n  " + line + "\n  video_model: minimax-h3\nscenes:\n";
    const QString set = ShotsOutline::settingVideoModel(text, QStringLiteral("minimax-h3"));
    QCOMPARE(set, expected);
    QCOMPARE(ShotsOutline::videoModel(set), QStringLiteral("minimax-h3"));
}

void TestShotsOutline::cacheParsesOnlyChangedText()
{
    ShotsOutlineCache cache;
    // A new cache holds no text yet.
    QCOMPARE(cache.text(), std::nullopt);

    const QList<CutScene> first = cache.scenes(kitchenOutline);
    QCOMPARE(first, ShotsOutline::parse(kitchenOutline));
    // The total equals the one kitchen shot's 4 seconds.
    QCOMPARE(cache.timeline(kitchenOutline).total(), 4.0);
    QCOMPARE(cache.videoModel(kitchenOutline), QStringLiteral("seedance-2.5"));
    // A fresh parse would build a new list; the same text hands back the stored one.
    QVERIFY(cache.scenes(QString(kitchenOutline)).isSharedWith(first));

    QString edited = kitchenOutline;
    edited.replace(QStringLiteral("duration: 4"), QStringLiteral("duration: 5"));
    // Changed text is parsed again and becomes the stored text.
    QCOMPARE(cache.timeline(edited).total(), 5.0);
    QVERIFY(!cache.scenes(edited).isSharedWith(first));
    QCOMPARE(cache.scenes(edited).at(0).shots.at(0).duration, qint64(5));
    QCOMPARE(cache.text(), edited);

    // Empty text gives no scenes, an empty timeline and no model.
    QCOMPARE(cache.scenes(QString()), QList<CutScene>());
    QCOMPARE(cache.timeline(QString()).entries().size(), 0);
    QCOMPARE(cache.videoModel(QString()), std::nullopt);
}

QTEST_GUILESS_MAIN(TestShotsOutline)
#include "tst_ShotsOutline.moc"
