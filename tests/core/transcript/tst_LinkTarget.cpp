/*
 * Checks how LinkTarget::of sorts a link's href into a browser address, a path inside the project,
 * or a refusal with a note, given the clone's root and the folder of the file that holds the link.
 * Each data row gives the expected kind and one result string. That string is compared with the
 * URL, the path or the note, whichever the kind fills, and always with hoverText, so one column
 * checks both what is opened and what is shown. A second test covers a session with no clone and
 * the cut applied to long addresses.
 */
#include <QTest>

#include "core/transcript/LinkTarget.h"

using namespace Qt::StringLiterals;

using Kind = LinkTarget::Kind;

namespace {

// Absolute hrefs under this root become project paths. The sibling row adds "-other" to the same
// text and is still refused, so the test only passes if the check goes by whole path parts, not by
// a string prefix.
const QString CloneRoot = u"/clones/acme/pilot"_s;

} // namespace

class tst_LinkTarget : public QObject {
    Q_OBJECT

private slots:
    void decidesByAddress_data();
    void decidesByAddress();
    void withoutACloneAndWhenLong();
};

void tst_LinkTarget::decidesByAddress_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<Kind>("kind");
    // The browser's address, the project path, or the note.
    QTest::addColumn<QString>("result");
    const QString outside = u"Links outside the project are not opened."_s;
    const QString unreadable = u"This link cannot be opened."_s;
    // Builds the note for a refused scheme, the scheme shown lower-cased, as the "javascript" row
    // spelled "JavaScript" expects.
    const auto refused = [](const QString &scheme) -> QString {
        return u"Links to "_s + scheme + u": are not opened."_s;
    };

    QTest::newRow("https") << u"https://example.test/a?b=1#c"_s << QString() << Kind::Browser
                           << u"https://example.test/a?b=1#c"_s;
    QTest::newRow("http") << u"http://127.0.0.1:8787/x"_s << QString() << Kind::Browser
                          << u"http://127.0.0.1:8787/x"_s;
    QTest::newRow("upper-case scheme")
        << u"HTTPS://example.test/"_s << QString() << Kind::Browser << u"https://example.test/"_s;
    QTest::newRow("mailto") << u"mailto:crew@example.test"_s << QString() << Kind::Browser
                            << u"mailto:crew@example.test"_s;
    // A browser scheme with nothing after it to open is refused as unreadable rather than passed
    // to the browser.
    QTest::newRow("http without host")
        << u"http:/etc/passwd"_s << QString() << Kind::Refused << unreadable;
    QTest::newRow("empty mailto") << u"mailto:"_s << QString() << Kind::Refused << unreadable;

    QTest::newRow("file") << u"file:///etc/passwd"_s << QString() << Kind::Refused
                          << refused(u"file"_s);
    // A file: link is refused by its scheme even when its path lies inside the clone.
    QTest::newRow("file inside the clone")
        << u"file:///clones/acme/pilot/a.md"_s << QString() << Kind::Refused << refused(u"file"_s);
    QTest::newRow("smb") << u"smb://host/share"_s << QString() << Kind::Refused
                         << refused(u"smb"_s);
    QTest::newRow("slatebox") << u"slatebox://auth?code=1"_s << QString() << Kind::Refused
                              << refused(u"slatebox"_s);
    QTest::newRow("own edit scheme") << u"slatebox-edit://e621e1f8-c36c-495a-93fc-0c247a3e6e5f"_s
                                     << QString() << Kind::Refused << refused(u"slatebox-edit"_s);
    QTest::newRow("own thought scheme") << u"slatebox-thought://live"_s << QString()
                                        << Kind::Refused << refused(u"slatebox-thought"_s);
    QTest::newRow("javascript") << u"JavaScript:alert(1)"_s << QString() << Kind::Refused
                                << refused(u"javascript"_s);
    QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << QString() << Kind::Refused
                          << refused(u"data"_s);
    QTest::newRow("another program's scheme")
        << u"vnd.other-app+x:open"_s << QString() << Kind::Refused << refused(u"vnd.other-app+x"_s);
    // A 100-character scheme shows as its first 40 characters plus an ellipsis in the note.
    QTest::newRow("long scheme is cut")
        << u"a"_s.repeated(100) + u":x"_s << QString() << Kind::Refused
        << refused(u"a"_s.repeated(40) + u"\u2026"_s);
    // A path that starts with two slashes names a network host and gets its own note.
    QTest::newRow("another computer") << u"//host/share/a.md"_s << QString() << Kind::Refused
                                      << u"Links to other computers are not opened."_s;

    QTest::newRow("relative") << u"bible/world.md"_s << QString() << Kind::ProjectFile
                              << u"bible/world.md"_s;
    // Dots are resolved before the result is taken: "./bible/../script.fountain" ends as
    // "script.fountain".
    QTest::newRow("dots inside") << u"./bible/../script.fountain"_s << QString()
                                 << Kind::ProjectFile << u"script.fountain"_s;
    QTest::newRow("fragment dropped")
        << u"bible/world.md#cast"_s << QString() << Kind::ProjectFile << u"bible/world.md"_s;
    QTest::newRow("percent-encoded")
        << u"bible/the%20world.md"_s << QString() << Kind::ProjectFile << u"bible/the world.md"_s;
    // The folder is the linking file's place in the project: "../characters/mara.md" from "bible"
    // resolves to "characters/mara.md".
    QTest::newRow("from a folder")
        << u"../characters/mara.md"_s << u"bible"_s << Kind::ProjectFile << u"characters/mara.md"_s;
    QTest::newRow("absolute inside the clone")
        << CloneRoot + u"/shots.yaml"_s << QString() << Kind::ProjectFile << u"shots.yaml"_s;
    QTest::newRow("escapes with dots")
        << u"../other/notes.md"_s << QString() << Kind::Refused << outside;
    QTest::newRow("escapes a folder") << u"../../x.md"_s << u"bible"_s << Kind::Refused << outside;
    // Percent-decoding happens before the dots are resolved, so "bible%2F..%2F..%2Fx.md" becomes
    // "bible/../../x.md" and climbs out of the project.
    QTest::newRow("escapes percent-encoded")
        << u"bible%2F..%2F..%2Fx.md"_s << QString() << Kind::Refused << outside;
    QTest::newRow("absolute outside") << u"/etc/passwd"_s << QString() << Kind::Refused << outside;
    QTest::newRow("absolute through dots")
        << CloneRoot + u"/../../../etc/passwd"_s << QString() << Kind::Refused << outside;
    QTest::newRow("the clone's sibling")
        << CloneRoot + u"-other/a.md"_s << QString() << Kind::Refused << outside;
    // The clone's root itself names no file inside it and is refused as outside.
    QTest::newRow("the clone itself") << CloneRoot << QString() << Kind::Refused << outside;
    // After the fragment is dropped or "./" is resolved, nothing is left that names a file, so
    // both rows get the unreadable note.
    QTest::newRow("fragment only") << u"#cast"_s << QString() << Kind::Refused << unreadable;
    QTest::newRow("the project's root") << u"./"_s << QString() << Kind::Refused << unreadable;
}

void tst_LinkTarget::decidesByAddress()
{
    QFETCH(QString, href);
    QFETCH(QString, folder);
    QFETCH(Kind, kind);
    QFETCH(QString, result);
    // Most rows pass an empty folder, which resolves relative paths from the project's root.
    const LinkTarget target = LinkTarget::of(href, CloneRoot, folder);
    QCOMPARE(target.kind, kind);
    switch (kind) {
    case Kind::Browser:
        QCOMPARE(target.url.toString(), result);
        break;
    case Kind::ProjectFile:
        QCOMPARE(target.path, result);
        break;
    case Kind::Refused:
        QCOMPARE(target.note, result);
        // A refusal carries only its note: url and path stay empty for every refused row.
        QVERIFY(target.url.isEmpty());
        QVERIFY(target.path.isEmpty());
        break;
    }
    // Whatever the kind, the text shown on hover is the same string the row expects.
    QCOMPARE(target.hoverText(), result);
}

// Without a clone only relative paths name project files; long addresses are cut when shown.
void tst_LinkTarget::withoutACloneAndWhenLong()
{
    // With no clone an absolute path can't be placed inside the project and is refused, while a
    // relative path still names a project file.
    QCOMPARE(LinkTarget::of(CloneRoot + u"/a.md"_s, std::nullopt).kind, Kind::Refused);
    QCOMPARE(LinkTarget::of(u"a.md"_s, std::nullopt).path, u"a.md"_s);
    const QString longPath = u"p"_s.repeated(5000);
    const QString shown = LinkTarget::of(longPath, CloneRoot).hoverText();
    // 201 characters: 200 of the 5000 kept, then the single ellipsis character the next line
    // checks.
    QCOMPARE(shown.size(), 201);
    QVERIFY(shown.endsWith(u'\u2026'));
}

QTEST_GUILESS_MAIN(tst_LinkTarget)
#include "tst_LinkTarget.moc"
