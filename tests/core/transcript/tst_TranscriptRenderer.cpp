/*
 * Tests TranscriptRenderer, which writes markdown and chat messages into a QTextDocument through a
 * cursor. Most rows are Render callbacks whose document is turned into text by DocumentDump and
 * compared with a golden file; with SLATEBOX_UPDATE_GOLDEN=1 the files are rewritten instead.
 * Other tests check that streamed renders end exactly as a full render, whether the last message
 * is replaced or the reply is re-rendered from its settled point after every character. Further
 * tests cover fonts and sizes taken from the document's stored typefaces, over-large tables and
 * image bombs turned away, and the renderer's own edit and thought links parsing back to their
 * targets.
 */
#include <functional>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "core/agent/AgentMessage.h"
#include "core/agent/ChatAttachment.h"
#include "core/agent/MarkdownText.h"
#include "core/base/InputLimits.h"
#include "core/transcript/ThumbnailCache.h"
#include "core/transcript/TranscriptColour.h"
#include "core/transcript/TranscriptProperty.h"
#include "core/transcript/TranscriptRenderer.h"
#include "core/transcript/TranscriptTypefaces.h"
#include "support/ImageBomb.h"
#include "support/transcript/DocumentDump.h"

using namespace Qt::StringLiterals;

using Render = std::function<void(QTextCursor &)>;
// Lets a std::function be a QTest data column, which QFETCH needs for the golden rows.
Q_DECLARE_METATYPE(Render)
Q_DECLARE_METATYPE(std::optional<ThoughtTarget>)

namespace {

// Fixed ids keep the hrefs and keys written into golden dumps the same on every run.
const QUuid MessageId(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s);
const QUuid WideImageId(u"11111111-2222-4333-8444-555555555555"_s);
const QUuid SmallImageId(u"22222222-3333-4444-8555-666666666666"_s);

// With SLATEBOX_SOURCE_DIR unset, the prefix is empty and the path starts at "/tests/...".
QString goldenPath(const QString &name)
{
    return qEnvironmentVariable("SLATEBOX_SOURCE_DIR") + u"/tests/core/transcript/golden/"_s +
           name + u".txt"_s;
}

// A one-colour PNG of the given size, base64 as an attachment carries it; the two golden thumbnail
// rows feed it a wide image and a small one.
QString imageBase64(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(buffer.data().toBase64());
}

ChatAttachment attachment(const QUuid &id, QString dataBase64)
{
    return {id, u"still.png"_s, u"image/png"_s, std::move(dataBase64)};
}

AgentMessage withId(AgentMessage message)
{
    message.id = MessageId;
    return message;
}

Render markdown(const QString &text)
{
    return [text](QTextCursor &cursor) { TranscriptRenderer::document(cursor, text); };
}

// Captures by copy, so the callback stays valid after the data function returns and the row is
// fetched later.
Render message(const AgentMessage &m, bool editable = false, QSet<QString> expanded = {})
{
    return [=](QTextCursor &cursor) {
        TranscriptRenderer::message(cursor, withId(m), editable, expanded);
    };
}

AgentMessage replyWithThoughts(const QString &text, const QStringList &thoughts)
{
    AgentMessage reply = AgentMessage::assistant(text);
    reply.thoughts = thoughts;
    return reply;
}

// A markdown table of `rows` rows (the header included) of `columns` cells each.
QString tableMarkdown(int rows, int columns)
{
    QString header = u"|"_s;
    for (int column = 0; column < columns; ++column)
        header += u"c" + QString::number(column) + u'|';
    QString text = header + u"\n|"_s + u"-|"_s.repeated(columns) + u'\n';
    for (int row = 1; row < rows; ++row)
        text += u"|x|"_s + u"y|"_s.repeated(columns - 1) + u'\n';
    return text;
}

// Counts only tables that are direct children of the root frame; a table nested in another frame
// is not seen.
int tableCount(const QTextDocument &document)
{
    int tables = 0;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        tables += qobject_cast<QTextTable *>(frame) ? 1 : 0;
    return tables;
}

// The font of the first character of `piece` in the document.
QFont fontOf(const QTextDocument &document, const QString &piece)
{
    const QTextCursor found = document.find(piece);
    QTextCursor start(found);
    start.setPosition(found.selectionStart() + 1);
    return start.charFormat().font();
}

Render liveTail(std::optional<QString> activity, std::optional<QString> reasoning, bool collapsed)
{
    return [=](QTextCursor &cursor) {
        TranscriptRenderer::liveTail(cursor, activity, reasoning, collapsed);
    };
}

} // namespace

class tst_TranscriptRenderer : public QObject {
    Q_OBJECT

private slots:
    void rendersAsGolden_data();
    void rendersAsGolden();
    void replacingTheLastMessageMatchesAFullRender();
    void settledPartsRenderLikeTheWholeReply();
    void setsTextInTheDocumentsTypefaces();
    void laysOutTablesWithinTheLimits_data();
    void laysOutTablesWithinTheLimits();
    void thumbnailSize_data();
    void thumbnailSize();
    void thumbnailsDecodeBounded();
    void ownLinksSpellTheIdAsTheConversationDoes();
    void sizesFollowTheBodySize();
    void editTarget_data();
    void editTarget();
    void thoughtTarget_data();
    void thoughtTarget();
};

void tst_TranscriptRenderer::rendersAsGolden_data()
{
    QTest::addColumn<Render>("render");

    const QString thoughtReply = u"Checking the scene.\n· Thought for 3s\nDone."_s;
    // The key of the message's first thought; putting it in the expanded set renders that thought
    // unfolded.
    const QString key = TranscriptRenderer::thoughtKey(MessageId, 0);

    QTest::newRow("paragraph") << markdown(u"First line\nsecond line\n\nNext paragraph"_s);
    QTest::newRow("headings") << markdown(u"# Title\n## Act\n### Scene\n###### Beat"_s);
    QTest::newRow("bullet-list") << markdown(u"- one\n* two *wrapped*\n+ three"_s);
    QTest::newRow("numbered-list") << markdown(u"1. first\n2. second\nAfter"_s);
    QTest::newRow("fenced-code") << markdown(
        u"Before\n```swift\nlet a = **1**\n  indented\n```\nAfter"_s);
    // A line that starts with "·" renders as a note rather than as body text.
    QTest::newRow("note") << markdown(u"Text\n· Read: script.fountain\nMore"_s);
    QTest::newRow("table-padding")
        << markdown(u"| Shot | Lens | Take |\n|---|:-:|---|\n| 1A | 35mm |\n| 1B | 50mm | 3 |"_s);
    QTest::newRow("inline-bold-13pt") << markdown(u"Hello **world**"_s);
    QTest::newRow("inline-code-smaller") << markdown(u"Run `git status` *now*"_s);
    QTest::newRow("inline-link") << markdown(
        u"See [the bible](https://example.test/bible) first"_s);
    QTest::newRow("inline-whitespace-and-entities")
        << markdown(u"  kept &amp; ~~struck~~ \\*escaped\\* `a`  "_s);
    QTest::newRow("inline-indented-lines") << markdown(u"He says:\n    *Cut.*\n\tthen leaves"_s);
    // Inline rendering keeps list and quote markers as text while the star still gets its
    // emphasis, and the golden dump fixes that.
    QTest::newRow("inline-block-syntax-stays-literal") << markdown(u"- > quoted *star*"_s);

    QTest::newRow("user-two-thumbnails") << message(AgentMessage::user(
        u"Two stills"_s, QList{attachment(WideImageId, imageBase64({1000, 500})),
                               attachment(SmallImageId, imageBase64({100, 80}))}));
    // One attachment isn't base64 at all; the other decodes to bytes that are not an image. Both
    // must render without a thumbnail.
    QTest::newRow("user-bad-attachments") << message(
        AgentMessage::user(u"Broken"_s, QList{attachment(QUuid::createUuid(), u"not base64!"_s),
                                              attachment(QUuid::createUuid(), u"aGVsbG8="_s)}));
    QTest::newRow("user-literal-markdown")
        << message(AgentMessage::user(u"**not bold** and `not code`\n# not a heading"_s));
    // Passing true as editable adds the message's edit link.
    QTest::newRow("user-edit-link") << message(AgentMessage::user(u"Edit me"_s), true);

    QTest::newRow("thought-folded") << message(replyWithThoughts(thoughtReply, {u"abc"_s}));
    QTest::newRow("thought-unfolded")
        << message(replyWithThoughts(thoughtReply, {u"abc\n\n**bold** [link](https://x.test)"_s}),
                   false, {key});
    // The first thought is empty yet still takes index 0, so the second thought's key uses index
    // 1.
    QTest::newRow("thought-empty-keeps-counting") << message(
        replyWithThoughts(u"· Thought briefly\nWorking.\n· Thought for 2s"_s, {u""_s, u"second"_s}),
        false, {TranscriptRenderer::thoughtKey(MessageId, 1)});

    QTest::newRow("conversation-with-tail") << Render([](QTextCursor &cursor) {
        AgentMessage question = AgentMessage::user(u"Fix the slug line"_s);
        question.id = SmallImageId;
        TranscriptRenderer::message(cursor, question, true, {});
        TranscriptRenderer::message(
            cursor, withId(AgentMessage::assistant(u"Here:\n```\nINT. DINER - NIGHT\n```"_s)), true,
            {});
        TranscriptRenderer::liveTail(cursor, u"Planning next moves"_s, std::nullopt, false);
    });
    QTest::newRow("live-thinking")
        << liveTail(u"Reading a file"_s, u"Looking at *act one*"_s, false);
    QTest::newRow("live-thinking-folded") << liveTail(u"Reading a file"_s, u"Hidden"_s, true);
    QTest::newRow("live-activity") << liveTail(u"Reading a file"_s, std::nullopt, false);
}

void tst_TranscriptRenderer::rendersAsGolden()
{
    QFETCH(Render, render);
    QTextDocument document;
    QTextCursor cursor(&document);
    render(cursor);
    // The dump is text, so a golden mismatch shows as a readable difference.
    const QString dump = DocumentDump()(document);

    QFile golden(goldenPath(QString::fromLatin1(QTest::currentDataTag())));
    // Update mode writes the file and returns without comparing, so a run that rewrites goldens
    // can't fail on them.
    if (qEnvironmentVariableIntValue("SLATEBOX_UPDATE_GOLDEN") == 1) {
        QVERIFY(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(dump.toUtf8());
        return;
    }
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(u"no golden file "_s + golden.fileName() +
                                                          u"; run scripts/update-golden"_s));
    QCOMPARE(dump, QString::fromUtf8(golden.readAll()));
}

// The view swaps only the last message and the live tail while a reply streams; the text
// before it must stay exactly as a full render makes it, frames included.
void tst_TranscriptRenderer::replacingTheLastMessageMatchesAFullRender()
{
    const AgentMessage question = AgentMessage::user(u"Shorter?"_s);
    const auto reply = [](const QString &text) { return withId(AgentMessage::assistant(text)); };
    QTextDocument streamed;
    QTextCursor cursor(&streamed);
    TranscriptRenderer::message(cursor, question, false, {});
    // Where the reply starts; everything from here on is what the view replaces while the reply
    // streams.
    const int prefixLength = cursor.position();
    TranscriptRenderer::message(cursor, reply(u"```\nINT."_s), false, {});
    TranscriptRenderer::liveTail(cursor, u"Thinking"_s, std::nullopt, false);
    // Removes the partial reply and the live tail together, the way the streaming view drops
    // everything after the earlier messages.
    cursor.setPosition(prefixLength);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    TranscriptRenderer::message(cursor, reply(u"```\nINT. DINER\n```\n| a |\n|---|"_s), false, {});

    QTextDocument full;
    QTextCursor fullCursor(&full);
    TranscriptRenderer::message(fullCursor, question, false, {});
    TranscriptRenderer::message(fullCursor, reply(u"```\nINT. DINER\n```\n| a |\n|---|"_s), false,
                                {});
    QCOMPARE(DocumentDump()(streamed), DocumentDump()(full));
}

// The reply is rendered again from its settled point after every character, as while it
// streams, replacing what followed that point; the result must be the reply rendered whole.
void tst_TranscriptRenderer::settledPartsRenderLikeTheWholeReply()
{
    const QString text = u"Intro\n\n```\ncode\n```\n| A | B |\n|---|---|\n| 1 |\n\n"
                         u"· Thought for 2s\n- one\n- two\n\n```\nlast"_s;
    AgentMessage reply = withId(AgentMessage::assistant(text));
    reply.thoughts = QStringList{u"why"_s};
    const QSet<QString> expanded{TranscriptRenderer::thoughtKey(MessageId, 0)};

    QTextDocument streamed;
    QTextCursor cursor(&streamed);
    // The streamed document starts with the same gap message() puts before a reply, so the two
    // dumps can match from the first block.
    TranscriptRenderer::messageGap(cursor);
    RestingPoint settledPoint = TranscriptRenderer::restingPoint(cursor);
    qsizetype settled = 0;
    int thought = 0;
    // Each cut is one more character of the reply, from 1 up to its full length.
    for (qsizetype cut = 1; cut <= text.size(); ++cut) {
        const QStringView grown = QStringView(text).first(cut);
        // Throws away the unsettled tail rendered on the previous pass; the settled part before
        // the resting point stays.
        TranscriptRenderer::removeFrom(cursor, settledPoint);
        // Given the previous settled length, this returns how much of the grown text is now
        // settled, never less than before; only the newly settled slice is added for good.
        const qsizetype newlySettled = MarkdownText::settledLength(grown, settled);
        // replyPart returns the next thought index, which is kept only for settled text. A header
        // drawn in the tentative tail on the next line doesn't advance the count, so each thought
        // gets its index once.
        thought = TranscriptRenderer::replyPart(
            cursor, reply, grown.sliced(settled, newlySettled - settled), thought, expanded);
        settled = newlySettled;
        // The new resting point sits after the settled part, so the tail rendered next is the part
        // removed on the next pass.
        settledPoint = TranscriptRenderer::restingPoint(cursor);
        TranscriptRenderer::replyPart(cursor, reply, grown.sliced(settled), thought, expanded);
    }

    QTextDocument whole;
    QTextCursor wholeCursor(&whole);
    TranscriptRenderer::message(wholeCursor, reply, false, expanded);
    QCOMPARE(DocumentDump()(streamed), DocumentDump()(whole));
}

void tst_TranscriptRenderer::setsTextInTheDocumentsTypefaces()
{
    const QString markdown = u"Body with `inline` code.\n\n```\nblock\n```\n"_s;
    QFont text(u"Stored Text Face"_s);
    QFont fixed(u"Stored Fixed Face"_s);
    // The stored fixed face is bold, yet the code checks below expect normal weight, so the
    // renderer takes the family from the stored face and not its weight.
    fixed.setBold(true);
    QTextDocument stored;
    TranscriptTypefaces{text, fixed}.storeIn(stored);
    QTextCursor cursor(&stored);
    TranscriptRenderer::document(cursor, markdown);
    QCOMPARE(fontOf(stored, u"Body"_s).family(), text.family());
    // 13 points is the body size when none is stored, and inline code is one point smaller at 12.
    QCOMPARE(fontOf(stored, u"Body"_s).pointSizeF(), 13.0);
    for (const QString &code : {u"inline"_s, u"block"_s}) {
        const QFont font = fontOf(stored, code);
        QCOMPARE(font.family(), fixed.family());
        QVERIFY(font.fixedPitch());
        QCOMPARE(font.weight(), QFont::Normal);
    }
    QCOMPARE(fontOf(stored, u"inline"_s).pointSizeF(), 12.0);

    // Without stored typefaces: the document's default font, and a monospaced family for code.
    QTextDocument plain;
    plain.setDefaultFont(QFont(u"Default Face"_s));
    QTextCursor plainCursor(&plain);
    TranscriptRenderer::document(plainCursor, markdown);
    QCOMPARE(fontOf(plain, u"Body"_s).family(), u"Default Face"_s);
    // Without stored typefaces, code text is asked for through the monospace style hint instead of
    // a named family.
    QCOMPARE(fontOf(plain, u"block"_s).styleHint(), QFont::Monospace);
    QVERIFY(fontOf(plain, u"block"_s).fixedPitch());
}

void tst_TranscriptRenderer::laysOutTablesWithinTheLimits_data()
{
    using InputLimits::markdownTableCells;
    using InputLimits::markdownTableColumns;
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<int>("tables");
    QTest::addColumn<QString>("note");
    // The row count includes the header, so a table of rowsAtLimit rows at the column limit holds
    // at most markdownTableCells cells.
    const int rowsAtLimit = markdownTableCells / markdownTableColumns;
    QTest::newRow("cells at the limit")
        << tableMarkdown(rowsAtLimit, markdownTableColumns) << 1 << QString();
    QTest::newRow("one row over the cell limit")
        << tableMarkdown(rowsAtLimit + 1, markdownTableColumns) << 0
        << u"Table too large to show (%1 rows \u00D7 %2 columns)."_s.arg(rowsAtLimit + 1)
               .arg(markdownTableColumns);
    QTest::newRow("one column over the limit")
        << tableMarkdown(2, markdownTableColumns + 1) << 0
        << u"Table too large to show (2 rows \u00D7 %1 columns)."_s.arg(markdownTableColumns + 1);
}

// The transcript and the preview render through the same document function.
void tst_TranscriptRenderer::laysOutTablesWithinTheLimits()
{
    QFETCH(QString, markdown);
    QFETCH(int, tables);
    QFETCH(QString, note);
    const std::unique_ptr<QTextDocument> document = TranscriptRenderer::document(markdown);
    QCOMPARE(tableCount(*document), tables);
    if (!note.isEmpty()) {
        // An oversized table becomes a note in the first block, and its markdown stays in the
        // document as text: the header and separator lines must appear in it.
        QCOMPARE(document->begin().text(), note);
        QVERIFY(document->toPlainText().contains(markdown.section(u'\n', 0, 1)));
    }
}

void tst_TranscriptRenderer::thumbnailSize_data()
{
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QSizeF>("shown");
    // The longest side is brought to 140 and the other keeps the ratio: 1000 by 500 becomes 140 by
    // 70.
    QTest::newRow("wide is scaled down") << QSizeF(1000, 500) << QSizeF(140, 70);
    QTest::newRow("tall is scaled down") << QSizeF(300, 600) << QSizeF(70, 140);
    QTest::newRow("small is never scaled up") << QSizeF(100, 80) << QSizeF(100, 80);
    QTest::newRow("exactly 140 stays") << QSizeF(140, 20) << QSizeF(140, 20);
    // Only shrinking is done, so even a size under one point stays as it is.
    QTest::newRow("below one point stays") << QSizeF(0.5, 0.25) << QSizeF(0.5, 0.25);
}

void tst_TranscriptRenderer::thumbnailSize()
{
    QFETCH(QSizeF, image);
    QFETCH(QSizeF, shown);
    QCOMPARE(ThumbnailCache::shownSize(image), shown);
}

// Attachments come back from saved chats, which are files on disk: a bomb among them is left
// out, not decoded, and a large photo decodes at the thumbnail's stored size.
void tst_TranscriptRenderer::thumbnailsDecodeBounded()
{
    // The image declares 100000 by 100000 pixels; the thumbnail is refused before that size is
    // decoded.
    const ChatAttachment bomb{QUuid::createUuid(), u"bomb.png"_s, u"image/png"_s,
                              QString::fromLatin1(ImageBomb::png(100000, 100000).toBase64())};
    QVERIFY(!ThumbnailCache::thumbnail(bomb));

    QImage photo(2000, 1000, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG");
    const std::optional<ThumbnailCache::Thumbnail> thumbnail = ThumbnailCache::thumbnail(
        ChatAttachment{QUuid::createUuid(), u"photo.jpg"_s, u"image/jpeg"_s,
                       QString::fromLatin1(jpeg.toBase64())});
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->size, QSizeF(140, 70));
    // The image is decoded at twice the shown size: 280 by 140 for a thumbnail shown at 140 by 70.
    QCOMPARE(thumbnail->image.size(), QSize(280, 140));
}

// The hrefs in the document, as written, carry the upper-case id of the saved chats.
void tst_TranscriptRenderer::ownLinksSpellTheIdAsTheConversationDoes()
{
    // The renderer writes the id in upper case, while QUuid's own string form is lower case.
    const QString id = u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s;
    QCOMPARE(TranscriptRenderer::editURL(MessageId), u"slatebox-edit://"_s + id);
    QCOMPARE(TranscriptRenderer::thoughtURL(MessageId, 2), u"slatebox-thought://"_s + id + u"/2");

    QTextDocument document;
    QTextCursor cursor(&document);
    TranscriptRenderer::message(cursor, withId(AgentMessage::user(u"Question"_s)), true, {});
    TranscriptRenderer::message(
        cursor, withId(replyWithThoughts(u"· Thought for 1s\nDone"_s, {u"why"_s})), false, {});
    QStringList hrefs;
    // Collects each distinct href in document order, from the format of every fragment of every
    // block.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (!href.isEmpty() && !hrefs.contains(href))
                hrefs << href;
        }
    }
    // The question is editable and gets an edit link; the reply isn't editable, so it only gets
    // the link for its thought 0.
    QCOMPARE(hrefs,
             (QStringList{u"slatebox-edit://"_s + id, u"slatebox-thought://"_s + id + u"/0"}));
}

// A document whose body is set at another size scales every size of the design with it.
void tst_TranscriptRenderer::sizesFollowTheBodySize()
{
    QTextDocument document;
    TranscriptTypefaces typefaces = TranscriptTypefaces::of(document);
    typefaces.bodyPoints = 10;
    typefaces.storeIn(document);
    QTextCursor cursor(&document);
    TranscriptRenderer::document(cursor, u"# Head\n\nBody `code`\n\n· Read: a.md"_s);
    QCOMPARE(fontOf(document, u"Body"_s).pointSizeF(), 10.0);
    // Each size keeps its ratio to the 13-point body of the default design: a heading is 15/13 of
    // the body, about 11.54 points at a body of 10.
    QCOMPARE(fontOf(document, u"Head"_s).pointSizeF(), 10.0 * 15 / 13);
    QCOMPARE(fontOf(document, u"code"_s).pointSizeF(), 10.0 * 12 / 13);
    // Notes share inline code's ratio of 12/13.
    QCOMPARE(fontOf(document, u"Read: a.md"_s).pointSizeF(), 10.0 * 12 / 13);
}

void tst_TranscriptRenderer::editTarget_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<std::optional<QUuid>>("target");
    QTest::newRow("own edit link")
        << QUrl(TranscriptRenderer::editURL(MessageId)) << std::optional(MessageId);
    // The id is read without regard to case, so a lower-case id finds the same message.
    QTest::newRow("lower-case id")
        << QUrl(u"slatebox-edit://e621e1f8-c36c-495a-93fc-0c247a3e6e5f"_s)
        << std::optional(MessageId);
    // A valid id under another scheme is not an edit target.
    QTest::newRow("other scheme") << QUrl(u"https://E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s)
                                  << std::optional<QUuid>();
    QTest::newRow("not a uuid") << QUrl(u"slatebox-edit://scene-1"_s) << std::optional<QUuid>();
    QTest::newRow("thought link") << QUrl(TranscriptRenderer::thoughtURL(MessageId, 0))
                                  << std::optional<QUuid>();
}

void tst_TranscriptRenderer::editTarget()
{
    QFETCH(QUrl, url);
    QFETCH(std::optional<QUuid>, target);
    QCOMPARE(TranscriptRenderer::editTarget(url), target);
}

void tst_TranscriptRenderer::thoughtTarget_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<std::optional<ThoughtTarget>>("target");
    const std::optional<ThoughtTarget> none;
    const QString prefix = u"slatebox-thought://E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s;
    QTest::newRow("own thought link") << QUrl(TranscriptRenderer::thoughtURL(MessageId, 12))
                                      << std::optional(ThoughtTarget::message(MessageId, 12));
    QTest::newRow("live") << QUrl(TranscriptRenderer::liveThinkingURL())
                          << std::optional(ThoughtTarget::live());
    QTest::newRow("no index") << QUrl(prefix) << none;
    // The index after the id must be plain decimal digits and the whole rest of the path; "1x" and
    // "1/2" both fail.
    QTest::newRow("index not decimal") << QUrl(prefix + u"/1x"_s) << none;
    QTest::newRow("index with extra path") << QUrl(prefix + u"/1/2"_s) << none;
    // The host must parse as an id; the only other host accepted is the live thinking link's own.
    QTest::newRow("host not a uuid") << QUrl(u"slatebox-thought://message/1"_s) << none;
    QTest::newRow("edit scheme") << QUrl(u"slatebox-edit://live"_s) << none;
}

void tst_TranscriptRenderer::thoughtTarget()
{
    QFETCH(QUrl, url);
    QFETCH(std::optional<ThoughtTarget>, target);
    QCOMPARE(TranscriptRenderer::thoughtTarget(url), target);
}

QTEST_MAIN(tst_TranscriptRenderer)
#include "tst_TranscriptRenderer.moc"
