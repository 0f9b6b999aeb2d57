/*
 * Checks the transcript view that renders an AgentConversation into a QTextDocument. Most tests
 * change the conversation or the view's inputs (activity, reasoning, unfolded thoughts,
 * editability) and call flush() to render at once what is pending. They then compare a
 * DocumentDump of the view's document with fullRender, a from-scratch render of the same state
 * through TranscriptRenderer. Other tests check how many document changes a render makes, where
 * the scroll bar ends up, how links are routed or refused, how colours are laid on as extra
 * selections, find, and how a long conversation opens at its end and is filled in over later
 * passes.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMessage.h"
#include "core/agent/AgentNotes.h"
#include "core/transcript/TranscriptColour.h"
#include "core/transcript/TranscriptRenderer.h"
#include "core/transcript/TranscriptTypefaces.h"
#include "support/transcript/DocumentDump.h"
#include "ui/agent/TranscriptTextView.h"
#include "ui/support/LinkPoint.h"
#include "ui/support/Screenshots.h"
#include "ui/widgets/AppPalette.h"
#include "ui/widgets/FindCommands.h"
#include "ui/widgets/TranscriptPalette.h"

using namespace Qt::StringLiterals;

namespace {

// Fixed id for replies made by reply(), so tests can build that reply's thought keys and URLs in
// advance.
const QUuid ReplyId(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s);

// Assistant message carrying ReplyId; thoughts are set only when some are given, leaving the
// message's own default otherwise.
AgentMessage reply(const QString &text, const QStringList &thoughts = {})
{
    AgentMessage message = AgentMessage::assistant(text);
    message.id = ReplyId;
    if (!thoughts.isEmpty())
        message.thoughts = thoughts;
    return message;
}

// Each paragraph ends with a blank line, so n paragraphs give n separate blocks; 30 of them are
// enough to make a 300-pixel-high view scroll.
QString longText(int paragraphs)
{
    QString text;
    for (int i = 0; i < paragraphs; ++i)
        text += u"Paragraph %1 of a long reply that fills the view.\n\n"_s.arg(i);
    return text;
}

// What a full render of a conversation is given besides its messages.
struct RenderInputs {
    // Live status line passed to liveTail; empty means none is shown.
    std::optional<QString> activity;
    // Thought keys, from TranscriptRenderer::thoughtKey, whose thoughts are shown unfolded.
    QSet<QString> expanded;
    // Whether user messages get their edit links.
    bool editable = true;
    // Streamed reasoning shown in the live tail.
    std::optional<QString> reasoning;
};

// The document a single full render of these messages and tail gives, in the typefaces `view`
// renders in.
QString fullRender(const TranscriptTextView &view, const QList<AgentMessage> &messages,
                   const RenderInputs &inputs = {})
{
    // A fresh document given the view's typefaces, so the font sizes in the dump match the view's
    // own.
    QTextDocument document;
    TranscriptTypefaces::of(*view.document()).storeIn(document);
    QTextCursor cursor(&document);
    for (const AgentMessage &message : messages)
        TranscriptRenderer::message(cursor, message, inputs.editable, inputs.expanded);
    // The tail goes after every message, as it does in the view; its last argument is false here.
    TranscriptRenderer::liveTail(cursor, inputs.activity, inputs.reasoning, false);
    return DocumentDump()(document);
}

// Shorthand for activity plus unfolded thoughts, with editing on and no reasoning.
QString fullRender(const TranscriptTextView &view, const QList<AgentMessage> &messages,
                   const std::optional<QString> &activity, const QSet<QString> &expanded = {})
{
    RenderInputs inputs;
    inputs.activity = activity;
    inputs.expanded = expanded;
    return fullRender(view, messages, inputs);
}

// Where a link sits in the transcript.
enum class LinkSource { Reply, Reasoning, LiveReasoning, ToolNote, ErrorText };

const QString CloneRoot = u"/clones/acme/pilot"_s;
const QUuid QuestionId(u"22222222-3333-4444-8555-666666666666"_s);

// A conversation (and the view's live reasoning) holding one link to `href` in `source`.
void placeLink(TranscriptTextView &view, AgentConversation &conversation, LinkSource source,
               const QString &href)
{
    const QString link = u"[the link](" + href + u')';
    AgentMessage question = AgentMessage::user(u"Edit me"_s);
    question.id = QuestionId;
    // Each case starts with a user question carrying QuestionId, so an edit URL for it has a
    // target.
    conversation.appendMessage(question);
    switch (source) {
    case LinkSource::Reply:
        conversation.appendMessage(reply(u"See "_s + link + u" now."_s));
        break;
    case LinkSource::Reasoning:
        conversation.appendMessage(reply(u"· Thought for 2s\nDone."_s, {u"Why: "_s + link}));
        // The thought is unfolded so the link inside it is drawn and can be clicked.
        view.setExpandedThoughts({TranscriptRenderer::thoughtKey(ReplyId, 0)});
        break;
    case LinkSource::LiveReasoning:
        // Live reasoning belongs to the view, not to the conversation; only the question is in the
        // messages.
        view.setReasoning(u"Reading "_s + link);
        break;
    case LinkSource::ToolNote:
        // The link is the note's argument; the data rows expect it not to become a clickable link.
        conversation.appendMessage(reply(AgentNotes::toolNote(u"read_file", link)));
        break;
    case LinkSource::ErrorText: {
        QString text = u"Partial answer."_s;
        // The link goes into the turn-end text after the answer, with false as the first member.
        AgentNotes::markTurnEnd(text, {false, u"see "_s + link});
        conversation.appendMessage(reply(text));
        break;
    }
    }
}

} // namespace

// Registered so LinkSource and ViewChange can be used as data-table columns.
Q_DECLARE_METATYPE(LinkSource)

using ViewChange = std::function<void(TranscriptTextView &, AgentConversation &, RenderInputs &)>;
Q_DECLARE_METATYPE(ViewChange)

namespace {

// A conversation of `count` messages, user questions and replies by turns, each naming its
// index.
AgentConversation *longConversation(int count, QObject *parent)
{
    QList<AgentMessage> messages;
    for (int i = 0; i < count; ++i) {
        // Even indices are questions and odd ones are answers; with 400 messages the last one is
        // "Answer 399".
        messages.append(i % 2 == 0
                            ? AgentMessage::user(u"Question %1 about the scene"_s.arg(i))
                            : AgentMessage::assistant(u"Answer %1 with a **bold** word.\n\n"
                                                      u"- a list item\n- another one"_s.arg(i)));
    }
    return new AgentConversation(QUuid::createUuid(), std::nullopt, std::nullopt, messages, parent);
}

// The text of the line at the top of the view.
QString topLine(const TranscriptTextView &view)
{
    // The block under a point just inside the viewport's top edge; used to tell whether the text
    // on screen moved.
    return view.cursorForPosition(QPoint(20, 1)).block().text();
}

} // namespace

class tst_TranscriptTextView : public QObject {
    Q_OBJECT

private slots:
    void streamedReplyMatchesAFullRender_data();
    void streamedReplyMatchesAFullRender();
    void appendedMessagesMatchAFullRender();
    void changesWaitForTheNextFrame();
    void streamingANewReplyLeavesEarlierMessagesAlone();
    void oneFrameIsOneDocumentChange_data();
    void oneFrameIsOneDocumentChange();
    void staysAtTheBottomWhileStreaming();
    void keepsThePositionWhenScrolledUp();
    void firstLayoutEndsAtTheBottom();
    void newUserMessageScrollsToTheEnd();
    void routesItsOwnLinks_data();
    void routesItsOwnLinks();
    void followsItsOwnLinksFromTheKeyboard();
    void opensLinksByKind_data();
    void opensLinksByKind();
    void showsTheLinkTargetOnHover_data();
    void showsTheLinkTargetOnHover();
    void recoloursOnAPaletteChange();
    void coloursFollowTheScroll();
    void revealsTheCaretUnderThePointer();
    void findsTextWithCtrlF();
    void redoesOnlyTheChangedMessage_data();
    void redoesOnlyTheChangedMessage();
    void keepsWhatIsOnScreenWhenAnEarlierMessageChanges();
    void liveReasoningGrowsFromItsLastLine();
    void showsALineForAnEmptyConversation();
    void bodyTextFollowsTheWindowFont();
    void opensALongConversationAtItsLastScreenful();
    void fillingInKeepsWhatIsOnScreen();
    void fillsInMessagesLongerThanAPass();
    void findSearchesMessagesNotFilledInYet();
    void screenshots();
};

// Shows `conversation` in `view` at the size every scrolling case uses; true once on screen.
static bool showOn(TranscriptTextView &view, AgentConversation &conversation)
{
    // 400 by 300 is small enough that 30 paragraphs must scroll.
    view.resize(400, 300);
    view.setConversation(&conversation);
    view.show();
    // Scroll positions mean nothing until the window is exposed, so callers QVERIFY this result
    // first.
    return QTest::qWaitForWindowExposed(&view);
}

void tst_TranscriptTextView::streamedReplyMatchesAFullRender_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("step");
    // Rows streamed one character at a time, so every partial state of a fence, table or list is
    // compared.
    QTest::newRow("fence") << u"Intro line\n\n```swift\nlet a = 1\n\nlet b = 2\n```\nAfter"_s << 1;
    QTest::newRow("table") << u"Shots:\n| Shot | Lens |\n|---|---|\n| 1A | 35mm |\n| 1B |\n\nEnd"_s
                           << 1;
    QTest::newRow("list") << u"# Plan\n- one\n- two *wrapped*\n1. first\n\nDone"_s << 1;
    QTest::newRow("thoughts and code") << u"Look\n· Thought for 3s\n```\ncode\n```\n"
                                          u"· Thought for 1s\n| a |\n|---|\n"_s
                                       << 1;
    // Pieces of 37 characters make cuts fall mid-word and mid-fence.
    QTest::newRow("long reply, big pieces") << longText(40) + u"```\nend\n```"_s << 37;
}

// The view re-renders a streaming reply only from its last settled block; after every piece
// the document must be what a full render of the same conversation gives.
void tst_TranscriptTextView::streamedReplyMatchesAFullRender()
{
    QFETCH(QString, text);
    QFETCH(int, step);
    AgentConversation conversation;
    conversation.appendMessage(AgentMessage::user(u"Question"_s));
    // The reply starts empty with two thoughts, the first unfolded, so both folded and unfolded
    // thoughts sit above the streamed text.
    conversation.appendMessage(reply(QString(), {u"first thought"_s, u"second"_s}));
    const QSet<QString> expanded{TranscriptRenderer::thoughtKey(ReplyId, 0)};
    TranscriptTextView view;
    view.setExpandedThoughts(expanded);
    view.setActivity(u"Writing"_s);
    view.setConversation(&conversation);
    // Renders the starting state first, so the loop measures only the streamed pieces.
    view.flush();

    // The last piece is shorter: a 100-character text with step 37 arrives as 37, 37 and 26
    // characters.
    for (qsizetype cut = 0; cut < text.size(); cut += step) {
        // Message 1 is the reply; the question at index 0 is never touched.
        conversation.appendToMessageText(
            1, QStringView(text).sliced(cut).first(std::min<qsizetype>(step, text.size() - cut)));
        view.flush();
        QCOMPARE(DocumentDump()(*view.document()),
                 fullRender(view, conversation.messages(), u"Writing"_s, expanded));
    }
}

void tst_TranscriptTextView::appendedMessagesMatchAFullRender()
{
    AgentConversation conversation;
    TranscriptTextView view;
    view.setConversation(&conversation);
    view.flush();
    conversation.appendMessage(AgentMessage::user(u"First **question**"_s));
    // Left inside an open code fence, which the next piece closes.
    conversation.appendMessage(reply(u"Partial\n```\ncode"_s));
    view.flush();
    // Two changes in one frame: the reply grows and a new message follows it.
    conversation.appendToMessageText(1, u"\n```\nmore"_s);
    conversation.appendMessage(AgentMessage::user(u"Second"_s));
    view.flush();
    QCOMPARE(DocumentDump()(*view.document()),
             fullRender(view, conversation.messages(), std::nullopt));

    // Editing the first message must re-render it without disturbing the messages after it.
    conversation.updateMessage(0, [](AgentMessage &message) { message.text = u"Edited"_s; });
    view.flush();
    QCOMPARE(DocumentDump()(*view.document()),
             fullRender(view, conversation.messages(), std::nullopt));
}

void tst_TranscriptTextView::changesWaitForTheNextFrame()
{
    AgentConversation conversation;
    conversation.appendMessage(reply(u"Start"_s));
    TranscriptTextView view;
    view.setConversation(&conversation);
    view.flush();
    int renders = 0;
    // Counts contentsChanged emissions as a measure of how much work a render does.
    connect(view.document(), &QTextDocument::contentsChanged, this, [&] { ++renders; });
    conversation.appendToMessageText(0, u" one"_s);
    conversation.appendToMessageText(0, u" two"_s);
    conversation.appendToMessageText(0, u" three"_s);
    // Nothing is rendered straight away: all three appends wait for the frame.
    QCOMPARE(renders, 0);
    // QTRY lets the event loop run until the frame's render has happened.
    QTRY_VERIFY(view.document()->toPlainText().contains(u"Start one two three"_s));
    // What one merged frame costs, used as the unit below.
    const int oneRender = renders;
    conversation.appendToMessageText(0, u" four"_s);
    // flush renders the single append at once; it must cost the same oneRender, taking the total
    // to twice that.
    view.flush();
    QCOMPARE(renders, 2 * oneRender); // three pieces took as much work as one
}

// A selection over an earlier message survives only while its text is not rendered again.
void tst_TranscriptTextView::streamingANewReplyLeavesEarlierMessagesAlone()
{
    AgentConversation conversation;
    conversation.appendMessage(AgentMessage::user(u"Earlier question"_s));
    TranscriptTextView view;
    view.setConversation(&conversation);
    view.flush();
    // A cursor into the first message; rendering that message again would move or clear its
    // selection.
    QTextCursor earlier = view.document()->find(u"Earlier question"_s);
    QVERIFY(earlier.hasSelection());

    conversation.appendMessage(AgentMessage::user(u"Go on"_s));
    conversation.appendMessage(reply(QString()));
    // Message 2 is the new reply, streamed over two frames.
    conversation.appendToMessageText(2, u"Streaming"_s);
    view.flush();
    conversation.appendToMessageText(2, u" more"_s);
    view.flush();
    QCOMPARE(earlier.selectedText(), u"Earlier question"_s);
    QCOMPARE(DocumentDump()(*view.document()),
             fullRender(view, conversation.messages(), std::nullopt));
}

// The layout follows every document change, and a table laid out again per cell makes a
// streamed table cost the square of its cells: a frame's render must reach it as one change.
void tst_TranscriptTextView::oneFrameIsOneDocumentChange_data()
{
    QTest::addColumn<QString>("streamed");
    QTest::newRow("paragraphs") << u"First line\n\nSecond *line* grows"_s;
    // The table ends mid-row, so the render stops partway through a cell.
    QTest::newRow("table") << u"| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n| 5"_s;
    QTest::newRow("list and fence") << u"- one\n- two\n\n```\ncode\nmore"_s;
}

void tst_TranscriptTextView::oneFrameIsOneDocumentChange()
{
    QFETCH(QString, streamed);
    AgentConversation conversation;
    conversation.appendMessage(AgentMessage::user(u"Go"_s));
    conversation.appendMessage(reply(u"Intro\n\n"_s));
    TranscriptTextView view;
    // Shown first, so the layout follows each document change as it does on screen.
    QVERIFY(showOn(view, conversation));

    // contentsChange is emitted once per edit; a second one means the frame's render was split.
    QSignalSpy changes(view.document(), &QTextDocument::contentsChange);
    conversation.appendToMessageText(1, streamed);
    view.flush();
    // The whole streamed piece, however many blocks it makes, must arrive as one change.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(DocumentDump()(*view.document()),
             fullRender(view, conversation.messages(), std::nullopt));
}

void tst_TranscriptTextView::staysAtTheBottomWhileStreaming()
{
    AgentConversation conversation;
    conversation.appendMessage(AgentMessage::user(u"Go"_s));
    conversation.appendMessage(reply(longText(30)));
    TranscriptTextView view;
    QVERIFY(showOn(view, conversation));
    QScrollBar *bar = view.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // A freshly shown view opens at the bottom.
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(bar->maximum() - TranscriptTextView::PinDistance); // still counts as bottom
    conversation.appendToMessageText(1, longText(3));
    view.flush();
    // Still pinned, so the growth is followed: the value moves to the new maximum.
    QCOMPARE(bar->value(), bar->maximum());
}

// Rendered before it had its real size, a new view still opens at the end.
void tst_TranscriptTextView::firstLayoutEndsAtTheBottom()
{
    AgentConversation conversation;
    conversation.appendMessage(reply(longText(30)));
    TranscriptTextView view;
    // Rendered at 600 pixels wide, then shown narrower, so lines wrap more and the maximum grows
    // after the first layout.
    view.resize(600, 200);
    view.setConversation(&conversation);
    view.flush();
    view.resize(300, 250);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar *bar = view.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

void tst_TranscriptTextView::keepsThePositionWhenScrolledUp()
{
    AgentConversation conversation;
    conversation.appendMessage(AgentMessage::user(u"Go"_s));
    conversation.appendMessage(reply(longText(30)));
    TranscriptTextView view;
    QVERIFY(showOn(view, conversation));
    QScrollBar *bar = view.verticalScrollBar();
    // One pixel beyond PinDistance from the bottom, just outside the pinned range.
    const int scrolledUp = bar->maximum() - TranscriptTextView::PinDistance - 1;
    bar->setValue(scrolledUp);

    conversation.appendToMessageText(1, longText(3));
    view.flush();
    QCOMPARE(bar->value(), scrolledUp);
    // A new reply, activity and unfolded thoughts all change the end of the document; none of them
    // may move a reader who scrolled up.
    conversation.appendMessage(reply(u"Another reply"_s));
    view.setActivity(u"Working"_s);
    view.setExpandedThoughts({u"x"_s});
    view.flush();
    QCOMPARE(bar->value(), scrolledUp);
}

void tst_TranscriptTextView::newUserMessageScrollsToTheEnd()
{
    AgentConversation conversation;
    conversation.appendMessage(reply(longText(30)));
    TranscriptTextView view;
    QVERIFY(showOn(view, conversation));
    QScrollBar *bar = view.verticalScrollBar();
    // Scrolled to the very top, far outside the pinned range.
    bar->setValue(0);

    // A user message moves the view to the end however far up it was, unlike a growing reply.
    conversation.appendMessage(AgentMessage::user(u"Next question"_s));
    view.flush();
    // A value above zero shows the view really moved, not that an empty range matched.
    QVERIFY(bar->value() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

void tst_TranscriptTextView::routesItsOwnLinks_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("expected");
    // Same id as the question built in routesItsOwnLinks, so the edit link exists there.
    const QUuid userId(u"22222222-3333-4444-8555-666666666666"_s);
    QTest::newRow("edit") << TranscriptRenderer::editURL(userId)
                          << u"edit "_s + userId.toString(QUuid::WithoutBraces);
    QTest::newRow("thought") << TranscriptRenderer::thoughtURL(ReplyId, 0)
                             << u"thought "_s + ReplyId.toString(QUuid::WithoutBraces) + u" 0"_s;
    // The live thinking URL carries no id; it toggles the reasoning in the live tail.
    QTest::newRow("live thinking") << TranscriptRenderer::liveThinkingURL() << u"live"_s;
    // Any other link goes to the link opener with its URL unchanged.
    QTest::newRow("other link") << u"http://127.0.0.1/notes"_s << u"open http://127.0.0.1/notes"_s;
}

void tst_TranscriptTextView::routesItsOwnLinks()
{
    QFETCH(QString, href);
    QFETCH(QString, expected);
    AgentConversation conversation;
    AgentMessage question = AgentMessage::user(u"Edit me"_s);
    question.id = QUuid(u"22222222-3333-4444-8555-666666666666"_s);
    conversation.appendMessage(question);
    // The reply holds the web link, and its "· Thought for 2s" line is where thought 0, given as
    // "why", gets its link.
    conversation.appendMessage(reply(
        u"Done, see [notes](http://127.0.0.1/notes).\n· Thought for 2s\nMore."_s, {u"why"_s}));
    TranscriptTextView view;
    view.resize(400, 400);
    // Live reasoning gives the live thinking link somewhere to appear.
    view.setReasoning(u"live reasoning"_s);
    view.setConversation(&conversation);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QStringList requests;
    connect(&view, &TranscriptTextView::editMessageRequested, this,
            [&](const QUuid &id) { requests << u"edit "_s + id.toString(QUuid::WithoutBraces); });
    connect(&view, &TranscriptTextView::thoughtToggleRequested, this, [&](const QUuid &id, int i) {
        requests << u"thought %1 %2"_s.arg(id.toString(QUuid::WithoutBraces)).arg(i);
    });
    connect(&view, &TranscriptTextView::liveThinkingToggleRequested, this,
            [&] { requests << u"live"_s; });
    // The test records the URL instead of opening it.
    view.setLinkOpener([&](const QUrl &url) { requests << u"open "_s + url.toString(); });
    // linkPoint gives a point over the link with this href, or a negative x when no such link is
    // drawn.
    const QPoint point = linkPoint(view, href);
    QVERIFY(point.x() >= 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
    // Exactly one request, of the kind the href calls for.
    QCOMPARE(requests, QStringList{expected});
}

// Tab selects the next link and Return follows it, as a click does; a markdown link to the same
// scheme before it is refused.
void tst_TranscriptTextView::followsItsOwnLinksFromTheKeyboard()
{
    AgentConversation conversation;
    // The fake link comes first, so the first Tab lands on it before the question's real edit link
    // below.
    conversation.appendMessage(reply(u"[fake](" + TranscriptRenderer::editURL(QuestionId) + u')'));
    AgentMessage question = AgentMessage::user(u"Edit me"_s);
    question.id = QuestionId;
    conversation.appendMessage(question);
    TranscriptTextView view;
    QVERIFY(showOn(view, conversation));
    // Key clicks need an active, focused window.
    view.activateWindow();
    view.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QStringList requests;
    connect(&view, &TranscriptTextView::editMessageRequested, this,
            [&](const QUuid &id) { requests << id.toString(QUuid::WithoutBraces); });
    view.setLinkOpener([&](const QUrl &url) { requests << u"open "_s + url.toString(); });

    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClick(&view, Qt::Key_Return);
    // Following the fake edit link asks for nothing; the tooltip names its scheme instead.
    QCOMPARE(requests, QStringList());
    QVERIFY(QToolTip::text().contains(u"Links to slatebox-edit: are not opened."_s));
    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClick(&view, Qt::Key_Return);
    // The second Tab reaches the question's own edit link, which asks to edit QuestionId.
    QCOMPARE(requests, QStringList{QuestionId.toString(QUuid::WithoutBraces)});
}

void tst_TranscriptTextView::opensLinksByKind_data()
{
    QTest::addColumn<LinkSource>("source");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("opened"); // what the browser got
    QTest::addColumn<QString>("file");   // what the editor opened
    QTest::addColumn<QString>("note");   // what the view said instead
    // The note for paths that resolve outside the clone.
    const QString outside = u"Links outside the project are not opened."_s;
    const auto refused = [](const QString &scheme) -> QString {
        return u"Links to "_s + scheme + u": are not opened."_s;
    };
    const QString edit = TranscriptRenderer::editURL(ReplyId);
    const QString thought = TranscriptRenderer::thoughtURL(ReplyId, 0);
    // An empty string marks a column that must see nothing.
    const QString none;

    // Rows every drawn link source shares; the tool note is left out because its link is never
    // drawn.
    const QList<std::pair<const char *, LinkSource>> sources{
        {"reply", LinkSource::Reply},
        {"reasoning", LinkSource::Reasoning},
        {"live reasoning", LinkSource::LiveReasoning},
        {"error text", LinkSource::ErrorText},
    };
    // For each source, https opens in the browser, file and smb are refused by scheme, a relative
    // path opens in the editor, and the view's own edit scheme is refused because the link came
    // from message text.
    for (const auto &[name, source] : sources) {
        // Returns a pointer to the new row, so `*row(...) <<` can chain its cells.
        const auto row = [&](const char *what) {
            return &QTest::newRow(
                qPrintable(QString::fromLatin1(name) + u": "_s + QString::fromLatin1(what)));
        };
        *row("https") << source << u"https://127.0.0.1/notes"_s << u"https://127.0.0.1/notes"_s
                      << none << none;
        *row("file") << source << u"file:///etc/passwd"_s << none << none << refused(u"file"_s);
        *row("smb") << source << u"smb://host/share"_s << none << none << refused(u"smb"_s);
        *row("relative") << source << u"bible/world.md"_s << none << u"bible/world.md"_s << none;
        *row("own edit scheme") << source << edit << none << none << refused(u"slatebox-edit"_s);
    }
    // Rows only the reply source runs, covering paths resolved against the clone:
    // "./bible/../script.fountain" opens as script.fountain, an absolute path under CloneRoot
    // opens relative to it, and CloneRoot followed by "-other" shares its prefix yet lies outside
    // it.
    const auto reply = [](const char *what) {
        return &QTest::newRow(qPrintable(u"reply: "_s + QString::fromLatin1(what)));
    };
    *reply("http") << LinkSource::Reply << u"http://127.0.0.1/x?a=1"_s
                   << u"http://127.0.0.1/x?a=1"_s << none << none;
    *reply("mailto") << LinkSource::Reply << u"mailto:crew@example.test"_s
                     << u"mailto:crew@example.test"_s << none << none;
    *reply("relative with dots") << LinkSource::Reply << u"./bible/../script.fountain"_s << none
                                 << u"script.fountain"_s << none;
    *reply("absolute inside the clone")
        << LinkSource::Reply << CloneRoot + u"/shots.yaml"_s << none << u"shots.yaml"_s << none;
    *reply("escapes the clone") << LinkSource::Reply << u"../other/notes.md"_s << none << none
                                << outside;
    *reply("absolute outside the clone")
        << LinkSource::Reply << u"/etc/passwd"_s << none << none << outside;
    *reply("clone root's sibling")
        << LinkSource::Reply << CloneRoot + u"-other/a.md"_s << none << none << outside;
    *reply("slatebox") << LinkSource::Reply << u"slatebox://auth?code=1"_s << none << none
                       << refused(u"slatebox"_s);
    *reply("javascript") << LinkSource::Reply << u"javascript:alert(1)"_s << none << none
                         << refused(u"javascript"_s);
    *reply("data") << LinkSource::Reply << u"data:text/html,hi"_s << none << none
                   << refused(u"data"_s);
    *reply("another program's scheme") << LinkSource::Reply << u"vnd.other-app:open"_s << none
                                       << none << refused(u"vnd.other-app"_s);
    *reply("own thought scheme") << LinkSource::Reply << thought << none << none
                                 << refused(u"slatebox-thought"_s);
    *reply("own live thinking scheme") << LinkSource::Reply << TranscriptRenderer::liveThinkingURL()
                                       << none << none << refused(u"slatebox-thought"_s);
    // A tool note is plain text: its link is no link at all.
    QTest::newRow("tool note: smb")
        << LinkSource::ToolNote << u"smb://host/share"_s << none << none << none;
}

// Only web and mail links reach the browser, and project files the editor; every other link
// says why it stays shut. The transcript's own schemes act only on links it made itself.
void tst_TranscriptTextView::opensLinksByKind()
{
    QFETCH(LinkSource, source);
    QFETCH(QString, href);
    QFETCH(QString, opened);
    QFETCH(QString, file);
    QFETCH(QString, note);
    AgentConversation conversation;
    TranscriptTextView view;
    view.resize(500, 400);
    // Links go in before the conversation is set, so the first render already holds them.
    placeLink(view, conversation, source, href);
    view.setConversation(&conversation);
    // Relative and absolute paths are resolved against CloneRoot.
    view.setCloneRoot(CloneRoot);
    QStringList requests;
    connect(&view, &TranscriptTextView::editMessageRequested, this,
            [&](const QUuid &) { requests << u"edit"_s; });
    connect(&view, &TranscriptTextView::thoughtToggleRequested, this,
            [&](const QUuid &, int) { requests << u"thought"_s; });
    connect(&view, &TranscriptTextView::liveThinkingToggleRequested, this,
            [&] { requests << u"live"_s; });
    view.setLinkOpener([&](const QUrl &url) { requests << u"open "_s + url.toString(); });
    // Project files reach the file opener as paths relative to the clone.
    view.setFileOpener([&](const QString &path) { requests << u"file "_s + path; });
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Clears any tooltip left from earlier rows, so the check below sees only this click's
    // tooltip.
    QToolTip::hideText();

    const QPoint point = linkPoint(view, href);
    if (source == LinkSource::ToolNote) {
        // A tool note's link is plain text: no point is found and there is nothing to click.
        QCOMPARE(point, QPoint(-1, -1));
        return;
    }
    QVERIFY(point.x() >= 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);

    // Expected requests come from the opened and file columns; both empty means nothing may be
    // asked for.
    QStringList expected;
    if (!opened.isEmpty())
        expected << u"open "_s + opened;
    if (!file.isEmpty())
        expected << u"file "_s + file;
    QCOMPARE(requests, expected);
    // With no note the click acts quietly; with one, the note is shown in a tooltip.
    if (note.isEmpty()) {
        QVERIFY(!QToolTip::isVisible());
    } else {
        QVERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(note), qPrintable(QToolTip::text()));
    }
}

void tst_TranscriptTextView::showsTheLinkTargetOnHover_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("shown");
    QTest::newRow("web") << u"https://127.0.0.1/notes"_s << u"https://127.0.0.1/notes"_s;
    QTest::newRow("project file") << u"bible/world.md"_s << u"bible/world.md"_s;
    // A refused link shows the refusal on hover, not its target.
    QTest::newRow("refused") << u"smb://host/share"_s << u"Links to smb: are not opened."_s;
    // Decoded from the address, the path is markup: the tooltip must show it, not parse it.
    QTest::newRow("markup in the path")
        << u"%3Cimg%20src=%22/dev/zero%22%3E.md"_s << u"&lt;img src=&quot;/dev/zero&quot;&gt;.md"_s;
}

void tst_TranscriptTextView::showsTheLinkTargetOnHover()
{
    QFETCH(QString, href);
    QFETCH(QString, shown);
    AgentConversation conversation;
    conversation.appendMessage(reply(u"See [the link]("_s + href + u") and more text."_s));
    TranscriptTextView view;
    view.resize(500, 300);
    view.setConversation(&conversation);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QPoint point = linkPoint(view, href);
    QVERIFY(point.x() >= 0);
    // The check reads view.toolTip(), the text set on hover, not the floating QToolTip.
    QTest::mouseMove(view.viewport(), point);
    QVERIFY2(view.toolTip().contains(shown), qPrintable(view.toolTip()));
    // Only the escaped form may appear, never a raw tag.
    QVERIFY(!view.toolTip().contains(u"<img"_s));
    // A point near the top-right corner, over no link, clears the tooltip.
    QTest::mouseMove(view.viewport(), QPoint(view.viewport()->width() - 2, 2));
    QCOMPARE(view.toolTip(), QString());
}

// Only the text on screen (and around it) is coloured; scrolling brings the colours along.
void tst_TranscriptTextView::coloursFollowTheScroll()
{
    AgentConversation conversation;
    // 300 replies, each with a "· Read:" line that the view colours.
    for (int i = 0; i < 300; ++i)
        conversation.appendMessage(reply(u"· Read: scene-%1.fountain\nReply %1."_s.arg(i)));
    TranscriptTextView view;
    view.resize(400, 300);
    view.setConversation(&conversation);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Renders every message, so the earliest ones exist when scrolled to.
    view.finishFilling();
    const auto colouredText = [&view] {
        QStringList texts;
        for (const QTextEdit::ExtraSelection &selection : view.extraSelections())
            texts << selection.cursor.selectedText();
        return texts;
    };
    QVERIFY(view.isAtBottom());
    QVERIFY(colouredText().contains(u"· Read: scene-299.fountain"_s));
    // Colouring stays near the viewport: all 300 lines would exceed 100 selections.
    QVERIFY(colouredText().size() < 100);
    QVERIFY(!colouredText().contains(u"· Read: scene-0.fountain"_s));

    view.verticalScrollBar()->setValue(0);
    // Scrolling alone, with no flush, recolours for the new position.
    QVERIFY(colouredText().contains(u"· Read: scene-0.fountain"_s));
    QVERIFY(!colouredText().contains(u"· Read: scene-299.fountain"_s));
}

// Colour roles are resolved when drawn: a palette switch changes the colours, not the text.
void tst_TranscriptTextView::recoloursOnAPaletteChange()
{
    AgentConversation conversation;
    conversation.appendMessage(reply(u"· Read: script.fountain"_s));
    TranscriptTextView view;
    view.setConversation(&conversation);
    view.flush();
    const QString rendered = DocumentDump()(*view.document());
    // Each palette in turn; the one selection's colour must follow it.
    for (const QPalette &palette : {AppPalette::light(), AppPalette::dark()}) {
        view.setPalette(palette);
        QCOMPARE(view.extraSelections().size(), 1);
        QCOMPARE(view.extraSelections().front().format.foreground().color(),
                 TranscriptPalette::resolve(TranscriptColour::SecondaryLabel, palette));
    }
    // Neither switch changes the document's text or formats.
    QCOMPARE(DocumentDump()(*view.document()), rendered);
}

void tst_TranscriptTextView::revealsTheCaretUnderThePointer()
{
    AgentConversation conversation;
    conversation.appendMessage(reply(u"Intro\n· Thought for 3s\nDone"_s, {u"why"_s}));
    TranscriptTextView view;
    QVERIFY(showOn(view, conversation));
    const auto shownColours = [&] {
        QList<QColor> colours;
        for (const QTextEdit::ExtraSelection &selection : view.extraSelections()) {
            // Only selections over the fold caret, "▸" followed by a space.
            if (selection.cursor.selectedText() == u"\u25B8 "_s)
                colours << selection.format.foreground().color();
        }
        return colours;
    };
    // The caret is drawn clear until the pointer is over it.
    const QColor clear = TranscriptPalette::resolve(TranscriptColour::Clear, view.palette());
    const QColor shown =
        TranscriptPalette::resolve(TranscriptColour::SecondaryLabel, view.palette());
    // A single caret, covered by a single clear selection.
    QCOMPARE(shownColours(), QList{clear});

    QTest::mouseMove(view.viewport(), linkPoint(view, TranscriptRenderer::thoughtURL(ReplyId, 0)));
    // Over the thought link, a second selection in the secondary colour shows the caret, and the
    // clear one stays.
    QCOMPARE(shownColours(), (QList{clear, shown}));
    // Moving to the point linkPoint gives for an empty href takes it away again.
    QTest::mouseMove(view.viewport(), linkPoint(view, QString()));
    QCOMPARE(shownColours(), QList{clear});
}

void tst_TranscriptTextView::findsTextWithCtrlF()
{
    AgentConversation conversation;
    conversation.appendMessage(AgentMessage::user(u"Which scene?"_s));
    conversation.appendMessage(reply(u"The diner scene.\n\n| Scene |\n|---|\n| scene 2 |"_s));
    TranscriptTextView view;
    QVERIFY(showOn(view, conversation));

    // The same action Ctrl+F triggers.
    view.performTextFinderAction(FindCommands::ShowFindInterface);
    auto *field = view.findChild<QWidget *>(u"transcript-find-field"_s);
    QVERIFY(field && field->isVisible());
    // Typing selects the first match as the text changes.
    QTest::keyClicks(field, u"scene"_s);
    const auto match = [&] {
        const QTextCursor cursor = view.textCursor();
        return std::pair(cursor.selectedText(), cursor.selectionStart());
    };
    const QString plain = view.document()->toPlainText();
    // The first lower-case "scene" in the plain text is in the question "Which scene?".
    const int first = int(plain.indexOf(u"scene"_s));
    QCOMPARE(match(), std::pair(u"scene"_s, first));
    // Return steps to the next match.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(match().second, int(plain.indexOf(u"scene"_s, first + 1)));
    // Shift+Return steps back to the previous match.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(match().second, first);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier); // wraps to the last one
    QCOMPARE(match().second, int(plain.lastIndexOf(u"scene"_s, -1, Qt::CaseInsensitive)));
    Screenshots::save(&view, u"transcript-find"_s);

    // Escape hides the field.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!field->isVisible());
}

// Id of the earlier reply in redoesOnlyTheChangedMessage, so its thought key can be named.
const QUuid EarlierReplyId(u"33333333-4444-4555-8666-777777777777"_s);

// Each change renders its message again and nothing else: a selection over an untouched
// message survives, and the document is what a full render of the new state gives.
void tst_TranscriptTextView::redoesOnlyTheChangedMessage_data()
{
    QTest::addColumn<ViewChange>("change");
    // The last message streams a tool read line and gains a tool call, both in one frame.
    QTest::newRow("tool event on the streaming reply")
        << ViewChange([](TranscriptTextView &, AgentConversation &conversation, RenderInputs &) {
               const qsizetype last = conversation.messages().size() - 1;
               conversation.appendToMessageText(last, u"\n· Read: scene-2.fountain\n"_s);
               conversation.updateMessage(last, [](AgentMessage &message) {
                   message.toolCalls = QList<AgentToolCall>{{u"read_file"_s, {}, {}}};
               });
           });
    // The streaming reply gains a thought and its marker line at once.
    QTest::newRow("thinking phase ends in the streaming reply")
        << ViewChange([](TranscriptTextView &, AgentConversation &conversation, RenderInputs &) {
               conversation.updateMessage(conversation.messages().size() - 1,
                                          [](AgentMessage &message) {
                                              message.thoughts = QStringList{u"why"_s};
                                              message.text += u"\n· Thought for 2s\n"_s;
                                          });
           });
    // An earlier reply is replaced by text with a fence and a table.
    QTest::newRow("earlier reply edited")
        << ViewChange([](TranscriptTextView &, AgentConversation &conversation, RenderInputs &) {
               conversation.updateMessage(1, [](AgentMessage &message) {
                   message.text = u"A new answer\n\n```\ncode\n```\n| a | b |\n|---|---|"_s;
               });
           });
    // The change lives in the view's inputs and is copied into the RenderInputs, so fullRender
    // sees it too.
    QTest::newRow("thought of an earlier reply unfolded")
        << ViewChange([](TranscriptTextView &view, AgentConversation &, RenderInputs &inputs) {
               inputs.expanded = {TranscriptRenderer::thoughtKey(EarlierReplyId, 0)};
               view.setExpandedThoughts(inputs.expanded);
           });
    // Turning editing off affects every user message's edit link, but no reply.
    QTest::newRow("edit links hidden while a turn runs")
        << ViewChange([](TranscriptTextView &view, AgentConversation &, RenderInputs &inputs) {
               inputs.editable = false;
               view.setEditable(false);
           });
}

void tst_TranscriptTextView::redoesOnlyTheChangedMessage()
{
    QFETCH(ViewChange, change);
    AgentConversation conversation;
    conversation.appendMessage(AgentMessage::user(u"First question"_s));
    AgentMessage earlier =
        AgentMessage::assistant(u"Earlier answer\n· Thought for 3s\n```\nlet a = 1\n```"_s);
    earlier.id = EarlierReplyId;
    earlier.thoughts = QStringList{u"the reasoning"_s};
    conversation.appendMessage(earlier);
    // The selected message is never the one any row changes.
    conversation.appendMessage(AgentMessage::assistant(u"An answer, kept selected"_s));
    conversation.appendMessage(AgentMessage::user(u"Second question"_s));
    conversation.appendMessage(reply(u"Streaming so far\n\n"_s));
    TranscriptTextView view;
    view.setConversation(&conversation);
    view.flush();
    // The view's own cursor holds the selection; rendering that message again would lose it.
    view.setTextCursor(view.document()->find(u"An answer, kept selected"_s));

    RenderInputs inputs;
    // Each change updates inputs as it updates the view, so the full render below uses the same
    // state.
    change(view, conversation, inputs);
    view.flush();
    QCOMPARE(view.textCursor().selectedText(), u"An answer, kept selected"_s);
    QCOMPARE(DocumentDump()(*view.document()), fullRender(view, conversation.messages(), inputs));
}

// A message above the view that grows pushes nothing on screen out of place.
void tst_TranscriptTextView::keepsWhatIsOnScreenWhenAnEarlierMessageChanges()
{
    AgentConversation conversation;
    conversation.appendMessage(reply(longText(20)));
    conversation.appendMessage(AgentMessage::user(u"In the middle"_s));
    conversation.appendMessage(reply(longText(20)));
    TranscriptTextView view;
    QVERIFY(showOn(view, conversation));
    // Renders every message, so "In the middle" can be found and measured.
    view.finishFilling();
    QTextCursor middle = view.document()->find(u"In the middle"_s);
    // Scrolls so "In the middle" sits 40 pixels below the top of the viewport.
    view.verticalScrollBar()->setValue(view.cursorRect(middle).top() +
                                       view.verticalScrollBar()->value() - 40);
    const int top = view.cursorRect(middle).top();
    // A line in the third message, below the middle one.
    QTextCursor below = view.document()->find(u"Paragraph 3 of"_s, middle.position());
    const int belowTop = view.cursorRect(below).top();

    // The line at the top of the view is in the message that grows; the next one stays put.
    conversation.updateMessage(0, [](AgentMessage &message) { message.text += longText(5); });
    view.flush();
    QCOMPARE(view.cursorRect(view.document()->find(u"In the middle"_s)).top(), top);

    // Text on screen in the message below a changed one stays as well.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 60);
    // Shortening message 0 removes text above the view; the view must shift by the same amount so
    // this line stays on top.
    const QString shown = topLine(view);
    conversation.updateMessage(0, [](AgentMessage &message) { message.text = u"Short"_s; });
    view.flush();
    QCOMPARE(topLine(view), shown);
    // Scrolled 60 pixels further than when belowTop was read, so its position on screen is 60
    // less.
    QCOMPARE(view.cursorRect(below).top(), belowTop - 60);
}

// Streamed reasoning redoes its last line only: the lines above it, finished, stay as they are.
void tst_TranscriptTextView::liveReasoningGrowsFromItsLastLine()
{
    AgentConversation conversation;
    conversation.appendMessage(AgentMessage::user(u"Go"_s));
    TranscriptTextView view;
    view.setConversation(&conversation);
    view.setReasoning(u"First line of thought\nsecond"_s);
    view.flush();
    // Start of the second line, the one still being written.
    const int secondLine = int(view.document()->find(u"second"_s).selectionStart());

    // Counts only the edits the next render makes.
    QSignalSpy changes(view.document(), &QTextDocument::contentsChange);
    view.setReasoning(u"First line of thought\nsecond *line*\nthird"_s);
    view.flush();
    QCOMPARE(changes.count(), 1);
    // The change begins at the second line, or one character before it, so the finished first line
    // is not rewritten.
    QVERIFY2(changes.front().at(0).toInt() >= secondLine - 1,
             qPrintable(QString::number(changes.front().at(0).toInt())));
    RenderInputs inputs;
    inputs.reasoning = u"First line of thought\nsecond *line*\nthird"_s;
    QCOMPARE(DocumentDump()(*view.document()), fullRender(view, conversation.messages(), inputs));

    // Collapsed reasoning is folded away in the tail.
    view.setThinkingCollapsed(true);
    view.flush();
    changes.clear();
    view.setReasoning(u"First line of thought\nsecond *line*\nthird and more"_s);
    view.flush();
    QCOMPARE(changes.count(), 0); // folded: nothing of it is shown
}

void tst_TranscriptTextView::showsALineForAnEmptyConversation()
{
    AgentConversation conversation;
    TranscriptTextView view;
    view.resize(400, 300);
    view.setConversation(&conversation);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // An empty conversation shows the placeholder text instead of a blank view.
    QCOMPARE(view.document()->toPlainText().trimmed(), TranscriptRenderer::emptyConversationText());
    Screenshots::save(&view, u"transcript-empty"_s);

    conversation.appendMessage(AgentMessage::user(u"Hello"_s));
    view.flush();
    // The placeholder is gone once a message arrives, and the result matches a full render.
    QVERIFY(!view.document()->toPlainText().contains(TranscriptRenderer::emptyConversationText()));
    QCOMPARE(DocumentDump()(*view.document()), fullRender(view, conversation.messages()));
}

// The body is set at the window's font size, every other size in proportion.
void tst_TranscriptTextView::bodyTextFollowsTheWindowFont()
{
    AgentConversation conversation;
    conversation.appendMessage(reply(u"# Title\n\nBody text"_s));
    TranscriptTextView view;
    // Starts from the view's own font and changes only its size.
    QFont windowFont = view.font();
    windowFont.setPointSizeF(10);
    view.setFont(windowFont);
    view.setConversation(&conversation);
    view.flush();
    const auto pointsOf = [&view](const QString &text) {
        QTextCursor found = view.document()->find(text);
        // Steps inside the match so charFormat reads the first matched character, not the one
        // before it.
        found.setPosition(found.selectionStart() + 1);
        return found.charFormat().font().pointSizeF();
    };
    QCOMPARE(pointsOf(u"Body text"_s), 10.0);
    // A heading is 15/13 of the body size: about 11.54 points over a 10-point body.
    QCOMPARE(pointsOf(u"Title"_s), 10.0 * 15 / 13);

    windowFont.setPointSizeF(12);
    view.setFont(windowFont);
    view.flush();
    // A new window font re-renders the body at the new size.
    QCOMPARE(pointsOf(u"Body text"_s), 12.0);
}

// The last screenful is there at the first paint; the rest arrives in later passes.
void tst_TranscriptTextView::opensALongConversationAtItsLastScreenful()
{
    AgentConversation *conversation = longConversation(400, this);
    TranscriptTextView view;
    view.resize(400, 300);
    view.setConversation(conversation);
    view.show();
    // Read right after show, before any wait: the end is already rendered and the start is not.
    const QString plain = view.document()->toPlainText();
    QVERIFY(plain.contains(u"Answer 399 with"_s));
    QVERIFY(!plain.contains(u"Question 0 about"_s));
    // firstRenderedMessage is the index of the earliest message in the document.
    QVERIFY(view.firstRenderedMessage() > 0);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.isAtBottom());
    // The opening frame: a full view, whether or not earlier messages have come in yet.
    Screenshots::save(&view, u"transcript-long-opening"_s);

    // Later passes fill in earlier messages until the first one is present.
    QTRY_COMPARE(view.firstRenderedMessage(), 0);
    QVERIFY(view.isAtBottom());
    // Filled in over several passes, the document still matches one full render.
    QCOMPARE(DocumentDump()(*view.document()), fullRender(view, conversation->messages()));

    // Changes after the opening are rendered in place as usual.
    conversation->updateMessage(2, [](AgentMessage &message) { message.text = u"Edited"_s; });
    conversation->appendMessage(reply(u"New reply"_s));
    view.flush();
    QCOMPARE(DocumentDump()(*view.document()), fullRender(view, conversation->messages()));
}

// A reader who scrolled up while earlier messages arrive keeps the same text in view.
void tst_TranscriptTextView::fillingInKeepsWhatIsOnScreen()
{
    AgentConversation *conversation = longConversation(400, this);
    TranscriptTextView view;
    view.resize(400, 300);
    view.setConversation(conversation);
    view.show();
    QVERIFY(view.firstRenderedMessage() > 0);
    // Scrolled up into the rendered part, away from the pinned bottom.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 3);
    const QString shown = topLine(view);
    QVERIFY(!shown.isEmpty());

    // Renders the remaining messages at once; text added above must not move the top line.
    view.finishFilling();
    QCOMPARE(view.firstRenderedMessage(), 0);
    QCOMPARE(topLine(view), shown);
}

// A pass is sized to take about one frame; an earlier message longer than that still comes in
// whole, one a pass.
void tst_TranscriptTextView::fillsInMessagesLongerThanAPass()
{
    QList<AgentMessage> messages;
    // Six replies of 400 paragraphs each, far more than one pass takes.
    for (int i = 0; i < 6; ++i)
        messages.append(AgentMessage::assistant(longText(400)));
    messages.append(AgentMessage::user(u"The last question"_s));
    auto *conversation =
        new AgentConversation(QUuid::createUuid(), std::nullopt, std::nullopt, messages, this);
    TranscriptTextView view;
    view.resize(400, 300);
    view.setConversation(conversation);
    view.show();
    QVERIFY(view.firstRenderedMessage() > 0);
    QTRY_COMPARE(view.firstRenderedMessage(), 0);
    QVERIFY(view.isAtBottom());
    // Each long message ends up whole and in order.
    QCOMPARE(DocumentDump()(*view.document()), fullRender(view, conversation->messages()));
}

void tst_TranscriptTextView::findSearchesMessagesNotFilledInYet()
{
    AgentConversation *conversation = longConversation(400, this);
    TranscriptTextView view;
    view.resize(400, 300);
    view.setConversation(conversation);
    view.show();
    QVERIFY(view.firstRenderedMessage() > 0);
    view.performTextFinderAction(FindCommands::ShowFindInterface);
    auto *field = view.findChild<QLineEdit *>(u"transcript-find-field"_s);
    QVERIFY(field);
    // Question 0 is not in the document when typing starts; find must still reach it.
    QTest::keyClicks(field, u"Question 0 about"_s);
    QCOMPARE(view.textCursor().selectedText(), u"Question 0 about"_s);
}

void tst_TranscriptTextView::screenshots()
{
    AgentConversation conversation;
    conversation.appendMessage(AgentMessage::user(u"Can you list the shots of scene 1?"_s));
    conversation.appendMessage(
        reply(u"Here they are, with **lenses**:\n· Thought for 3s\n| Shot | Lens | Take "
              u"|\n|---|---|---|\n"
              u"| 1A | 35mm | 2 |\n| 1B | 50mm |\n\nThe slug line stays `INT. DINER - NIGHT`:\n"
              u"```\nINT. DINER - NIGHT\nA booth by the window.\n```\n· Thought for 1s\nDone."_s,
              {u"The user wants the list.\nCheck shots.yaml first."_s, u"Short."_s}));
    TranscriptTextView view;
    view.resize(520, 760);
    // Thought 0 is unfolded and thought 1 stays folded.
    view.setExpandedThoughts({TranscriptRenderer::thoughtKey(ReplyId, 0)});
    view.setReasoning(u"Looking at the *next* scene…"_s);
    view.setConversation(&conversation);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Scrolled to the top, so the screenshot starts with the question.
    view.verticalScrollBar()->setValue(0);
    const QStringList paths = Screenshots::save(&view, u"transcript"_s);
    // The save returns two paths for this view.
    QCOMPARE(paths.size(), 2);
}

QTEST_MAIN(tst_TranscriptTextView)
#include "tst_TranscriptTextView.moc"
