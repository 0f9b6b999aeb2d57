/*
 * Renders an AgentConversation into a read-only rich-text document and keeps it current with as
 * little rendering again as it can. Conversation signals and the turn inputs only record what
 * changed and start a short frame timer; flush then redoes, in one edit block, either everything,
 * single earlier messages, the last message from its settled prefix, or only the tail of
 * reasoning, activity or the empty note. The first render covers about two screens from the end,
 * and a timed fill prepends earlier messages in batches. The start positions of messages, the tail
 * and the settled part are shifted after each edit, and scroll anchors keep the reader's place.
 */
#include "ui/agent/TranscriptTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMessage.h"
#include "core/agent/MarkdownText.h"
#include "core/agent/UuidText.h"
#include "core/transcript/TranscriptColour.h"
#include "core/transcript/TranscriptProperty.h"
#include "core/transcript/TranscriptRenderer.h"
#include "core/transcript/TranscriptStyle.h"
#include "core/transcript/TranscriptTypefaces.h"
#include "ui/agent/TranscriptFindBar.h"
#include "ui/widgets/FindCommands.h"
#include "ui/widgets/TranscriptFills.h"
#include "ui/widgets/TranscriptFonts.h"
#include "ui/widgets/TranscriptPalette.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int TextInset = 12;

} // namespace

TranscriptTextView::TranscriptTextView(QWidget *parent)
    : QTextBrowser(parent)
    , m_findBar(new TranscriptFindBar(this))
    , m_links(*this)
{
    setObjectName(u"agent-transcript"_s);
    setAccessibleName(tr("Transcript"));
    setReadOnly(true);
    // Clicks arrive through anchorClicked and onLinkClicked instead of navigating the browser.
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setCursorWidth(0); // selectable by keyboard, but nothing here is typed into
    // Renders are not user edits; an undo history would only hold copies of replaced text.
    document()->setUndoRedoEnabled(false);
    // The same inset is the x at which scrollAnchors hit-tests.
    document()->setDocumentMargin(TextInset);
    applyFonts();

    // Single-shot and started only when idle, so all changes within one FrameInterval are rendered
    // by one flush.
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(FrameInterval);
    connect(&m_frameTimer, &QTimer::timeout, this, &TranscriptTextView::flush);
    m_fillTimer.setSingleShot(true);
    connect(&m_fillTimer, &QTimer::timeout, this, &TranscriptTextView::fillEarlier);
    connect(this, &QTextBrowser::anchorClicked, this, &TranscriptTextView::onLinkClicked);
    // Colours are applied only around the visible range, so each scroll asks for them again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TranscriptTextView::applySelections);
    // A reader near the top of what is there gets the earlier messages at once.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // start(0) brings a pending fill pass forward; with no pass pending nothing is started.
        if (m_firstRendered > 0 && value < viewport()->height() && m_fillTimer.isActive())
            m_fillTimer.start(0);
    });

    m_findBar->hide();
    // Searching as the text is typed starts again from where the current match begins.
    connect(m_findBar, &TranscriptFindBar::searchEdited, this, [this] {
        // E.g. with "cat" matched at 40, typing "cats" searches from 40, so the same place matches
        // again if an s follows.
        QTextCursor from = textCursor();
        from.setPosition(from.selectionStart());
        setTextCursor(from);
        findMatch(false);
    });
    connect(m_findBar, &TranscriptFindBar::nextRequested, this, [this] { findMatch(false); });
    connect(m_findBar, &TranscriptFindBar::previousRequested, this, [this] { findMatch(true); });
    connect(m_findBar, &TranscriptFindBar::closed, this, [this] {
        // The top margin reserved by placeFindBar is given back when the bar closes.
        setViewportMargins(0, 0, 0, 0);
        setFocus(Qt::OtherFocusReason);
    });
}

AgentConversation *TranscriptTextView::conversation() const
{
    return m_conversation;
}

void TranscriptTextView::setConversation(AgentConversation *conversation)
{
    if (m_conversation == conversation)
        return;
    // Signals of the previous conversation are cut so they cannot schedule renders here.
    if (m_conversation)
        m_conversation->disconnect(this);
    m_conversation = conversation;
    if (conversation) {
        connect(conversation, &AgentConversation::messageTextAppended, this,
                [this](qsizetype index) { onTextAppended(index); });
        connect(conversation, &AgentConversation::messageAppended, this,
                [this] { schedule(Change::LastMessage); });
        connect(conversation, &AgentConversation::messageChanged, this,
                [this](qsizetype index) { onMessageChanged(index); });
        connect(conversation, &AgentConversation::messagesReset, this,
                [this] { schedule(Change::Everything); });
    }
    // Marks the next flush as initial: it renders everything and pins to the end.
    m_rendered = false;
    schedule(Change::Everything);
}

// Only user messages carry the "Edit" link.
void TranscriptTextView::setEditable(bool editable)
{
    // std::exchange returns the old value; nothing is redone when it is unchanged or no
    // conversation is attached.
    if (std::exchange(m_editable, editable) == editable || !m_conversation)
        return;
    const QList<AgentMessage> &messages = m_conversation->messages();
    // Only messages in the rendered range; the min guards against a list that shrank since the
    // last render.
    for (qsizetype i = m_firstRendered; i < std::min(m_renderedEnd, messages.size()); ++i) {
        if (messages[i].isUser())
            onMessageChanged(i);
    }
}

// Under live reasoning the activity line is not shown.
void TranscriptTextView::setActivity(const std::optional<QString> &activity)
{
    if (std::exchange(m_activity, activity) != activity && !m_reasoning)
        schedule(Change::Tail);
}

// Reasoning streams in: a text that only grew is appended to what is shown, and nothing is
// shown of it while it is folded.
void TranscriptTextView::setReasoning(const std::optional<QString> &reasoning)
{
    const std::optional<QString> before = std::exchange(m_reasoning, reasoning);
    if (before == reasoning)
        return;
    // Grew means both old and new exist and the new text starts with the old; while folded,
    // growing text needs no render, as nothing of it is shown.
    const bool grew = before && reasoning && reasoning->startsWith(*before);
    if (!grew)
        schedule(Change::Tail);
    else if (!m_thinkingCollapsed)
        schedule(Change::Reasoning);
}

void TranscriptTextView::setThinkingCollapsed(bool collapsed)
{
    if (std::exchange(m_thinkingCollapsed, collapsed) != collapsed)
        schedule(Change::Tail);
}

// A fold key starts with its message's id: only the messages whose folds changed are redone.
void TranscriptTextView::setExpandedThoughts(const QSet<QString> &keys)
{
    if (m_expandedThoughts == keys)
        return;
    // The symmetric difference of old and new keys: folds opened plus folds closed.
    QSet<QString> toggled = QSet<QString>(keys).subtract(m_expandedThoughts);
    toggled.unite(QSet<QString>(m_expandedThoughts).subtract(keys));
    m_expandedThoughts = keys;
    if (!m_conversation)
        return;
    constexpr qsizetype UuidLength = 36;
    QSet<QUuid> ids;
    for (const QString &key : std::as_const(toggled)) {
        if (const std::optional<QUuid> id =
                UuidText::fromString(QStringView(key).first(std::min(key.size(), UuidLength))))
            ids.insert(*id);
    }
    for (const QUuid &id : std::as_const(ids)) {
        const qsizetype index = m_conversation->indexOfMessage(id);
        // A message no longer in the conversation is ignored.
        if (index >= 0)
            onMessageChanged(index);
    }
}

bool TranscriptTextView::isAtBottom() const
{
    const QScrollBar *bar = verticalScrollBar();
    // Within PinDistance of the end still counts as at the bottom.
    return bar->value() >= bar->maximum() - PinDistance;
}

void TranscriptTextView::schedule(Change change)
{
    // Keeps the greater of pending and new in the enum's order, so a wider render already pending
    // is never narrowed before flush.
    m_pending = std::max(m_pending, change);
    if (!m_frameTimer.isActive())
        m_frameTimer.start();
}

// Only the last message streams; growth anywhere else is rare enough to render that message
// again. A reply appended since the last render is rendered whole anyway.
void TranscriptTextView::onTextAppended(qsizetype index)
{
    if (index < m_renderedEnd - 1)
        return onMessageChanged(index);
    // Marks growth of the rendered last message for the settled-prefix path; an index past it only
    // needs the new messages appended.
    if (index == m_renderedEnd - 1)
        m_lastMessageGrew = true;
    schedule(Change::LastMessage);
}

// A message not rendered yet (still to be filled in, or appended since) is rendered as it is
// then.
void TranscriptTextView::onMessageChanged(qsizetype index)
{
    if (index < m_firstRendered || index >= m_renderedEnd)
        return;
    if (index == m_renderedEnd - 1) {
        m_lastMessageChanged = true;
        return schedule(Change::LastMessage);
    }
    // Earlier messages are collected and redone one by one in flush; None only starts the timer.
    m_changedMessages.insert(index);
    schedule(Change::None);
}

void TranscriptTextView::flush()
{
    m_frameTimer.stop();
    const Change change = std::exchange(m_pending, Change::None);
    // Both pending sets are taken and reset up front, so changes arriving during the render start
    // a new frame.
    QList<qsizetype> changed = std::exchange(m_changedMessages, {}).values();
    if (change == Change::None && changed.isEmpty())
        return;
    const QList<AgentMessage> none;
    const QList<AgentMessage> &messages = m_conversation ? m_conversation->messages() : none;
    const bool initial = !m_rendered;
    // Initial renders and readers at the bottom stay pinned to the end.
    const bool pinned = initial || isAtBottom();
    bool newUserMessage = false;
    // A new user message after the rendered ones also jumps to the end, even when the reader had
    // scrolled up.
    for (qsizetype i = m_renderedEnd; i < messages.size() && !initial; ++i)
        newUserMessage = newUserMessage || messages[i].isUser();

    const int scrollValue = verticalScrollBar()->value();
    // Anchors are captured before editing; the edit helpers shift or drop them as text moves.
    m_anchors = pinned || newUserMessage ? QList<ScrollAnchor>() : scrollAnchors();
    QTextCursor cursor(document());
    // One edit block, so the layout runs once for the frame rather than after every insertion
    // (a table is laid out whole again for each cell).
    cursor.beginEditBlock();
    if (change == Change::Everything || initial) {
        // Only a visible view pinned to the end starts with the last screenful; otherwise all
        // messages are rendered at once.
        renderEverything(cursor, pinned && isVisible());
    } else {
        // From the bottom up, so the positions of those still to do stay as they are.
        std::sort(changed.begin(), changed.end(), std::greater<>());
        for (const qsizetype index : std::as_const(changed)) {
            // The last rendered message is left to renderFromLastMessage, and indices that went
            // out of range are skipped.
            if (index >= m_firstRendered && index < m_renderedEnd - 1 && index < messages.size())
                redoMessage(cursor, index);
        }
        if (change == Change::LastMessage)
            renderFromLastMessage(cursor);
        else if (change == Change::Tail)
            renderTail(cursor);
        else if (change == Change::Reasoning)
            growReasoning(cursor);
    }
    cursor.endEditBlock();
    m_rendered = true;
    m_revealedCaret.reset(); // the text under the pointer may have changed
    applySelections();

    // A first render stays pinned until the view has its real size.
    m_pinUntilLaidOut = m_pinUntilLaidOut || initial;
    keepPinnedUntilLaidOut();
    // Otherwise the first surviving anchor is restored, or failing that the old scroll value.
    if (pinned || newUserMessage)
        scrollToEnd();
    else if (!m_anchors.isEmpty())
        restore(m_anchors);
    else
        verticalScrollBar()->setValue(scrollValue);
    m_anchors.clear();
}

void TranscriptTextView::renderEverything(QTextCursor &cursor, bool lastScreenfulFirst)
{
    m_fillTimer.stop();
    TranscriptRenderer::removeFrom(cursor, {});
    // Message starts and the last-message flags restart with the new render.
    m_starts.clear();
    m_lastMessageGrew = m_lastMessageChanged = false;
    const qsizetype first = lastScreenfulFirst ? lastScreenfulStart() : 0;
    m_firstRendered = m_renderedEnd = first;
    if (m_conversation) {
        for (qsizetype i = first; i < m_conversation->messages().size(); ++i)
            appendMessage(cursor, i);
    }
    appendTail(cursor);
    // Colour runs are rebuilt from position 0 over the new text.
    m_colours = {};
    m_colours.rescanFrom(*document(), 0);
    m_anchors.clear();
    // Messages before the last screenful are prepended later by fillEarlier.
    if (m_firstRendered > 0)
        m_fillTimer.start(FillDelay);
}

void TranscriptTextView::renderFromLastMessage(QTextCursor &cursor)
{
    const QList<AgentMessage> &messages = m_conversation->messages();
    // Messages were removed since the render, so the rendered indices no longer match; everything
    // is redone.
    if (m_renderedEnd > messages.size())
        return renderEverything(cursor, false);
    const bool grew = std::exchange(m_lastMessageGrew, false);
    const bool changed = std::exchange(m_lastMessageChanged, false);
    int changedFrom = m_tailStart.position;
    if (m_renderedEnd > m_firstRendered && (grew || changed)) {
        const qsizetype last = m_renderedEnd - 1;
        const AgentMessage &message = messages[last];
        // If only the unsettled end changed, only text after the settled prefix is replaced;
        // otherwise the whole last message is removed and appended again.
        if (lastMessageOnlyGrew(message)) {
            changedFrom = m_settledStart.position;
            TranscriptRenderer::removeFrom(cursor, m_settledStart);
            appendReplyRest(cursor, message);
        } else {
            // changedFrom is the earliest position replaced, from which colours and anchors are
            // refreshed.
            changedFrom = m_starts.constLast().position;
            TranscriptRenderer::removeFrom(cursor, m_starts.takeLast());
            m_renderedEnd = last;
            appendMessage(cursor, last);
        }
    } else {
        // Neither flag set: the last message stands, and only the tail goes before new messages
        // are appended.
        TranscriptRenderer::removeFrom(cursor, m_tailStart);
    }
    for (qsizetype i = m_renderedEnd; i < messages.size(); ++i)
        appendMessage(cursor, i);
    appendTail(cursor);
    replacedFrom(changedFrom);
}

bool TranscriptTextView::lastMessageOnlyGrew(const AgentMessage &message) const
{
    // Only growth holds while it is the same reply, its text begins with the settled copy and the
    // first m_settledThought thoughts match the stored ones; a user message is always rendered
    // whole.
    if (message.isUser() || message.id != m_lastMessageId || message.text.size() < m_settledText ||
        QStringView(message.text).first(m_settledText) != m_settledCopy)
        return false;
    const QStringList thoughts = message.thoughts.value_or(QStringList());
    for (int i = 0; i < m_settledThought; ++i) {
        if (thoughts.value(i) != m_settledThoughts.value(i))
            return false;
    }
    return true;
}

void TranscriptTextView::renderTail(QTextCursor &cursor)
{
    const int from = m_tailStart.position;
    TranscriptRenderer::removeFrom(cursor, m_tailStart);
    appendTail(cursor);
    replacedFrom(from);
}

void TranscriptTextView::growReasoning(QTextCursor &cursor)
{
    // Without a recorded last line or reasoning text the whole tail is redone.
    if (!m_reasoningLine || !m_reasoning)
        return renderTail(cursor);
    // Copied, since appendReasoningFrom replaces m_reasoningLine.
    const ReasoningLine line = *m_reasoningLine;
    TranscriptRenderer::removeFrom(cursor, line.start);
    appendReasoningFrom(cursor, line.offset);
    replacedFrom(line.start.position);
}

void TranscriptTextView::redoMessage(QTextCursor &cursor, qsizetype index)
{
    // slot + 1 exists because flush redoes only indices below the last rendered one.
    const qsizetype slot = index - m_firstRendered;
    const RestingPoint from = m_starts[slot];
    const int to = m_starts[slot + 1].position;
    TranscriptRenderer::removeBetween(cursor, from, to);
    TranscriptRenderer::message(cursor, m_conversation->messages()[index], m_editable,
                                m_expandedThoughts);
    const int newEnd = cursor.position();
    TranscriptRenderer::rejoin(cursor);
    // Example: a message spanning 100 to 300 that now ends at 350 moves every later start by 50;
    // replaced shifts the tail, settled and anchor positions too.
    for (qsizetype i = slot + 1; i < m_starts.size(); ++i)
        m_starts[i].position += newEnd - to;
    replaced(from.position, to, newEnd);
}

void TranscriptTextView::prependMessages(QTextCursor &cursor, qsizetype from)
{
    const RestingPoint top;
    TranscriptRenderer::removeBetween(cursor, top, 0);
    QList<RestingPoint> starts;
    for (qsizetype i = from; i < m_firstRendered; ++i) {
        starts.append(TranscriptRenderer::restingPoint(cursor));
        TranscriptRenderer::message(cursor, m_conversation->messages()[i], m_editable,
                                    m_expandedThoughts);
    }
    const int end = cursor.position();
    TranscriptRenderer::rejoin(cursor);
    // Everything already there moves down by the length of the prepended text.
    for (RestingPoint &start : m_starts)
        start.position += end;
    // Starts stay in message order, the new ones first.
    m_starts = starts + m_starts;
    m_firstRendered = from;
    replaced(0, 0, end);
}

void TranscriptTextView::appendMessage(QTextCursor &cursor, qsizetype index)
{
    const AgentMessage &message = m_conversation->messages()[index];
    m_starts.append(TranscriptRenderer::restingPoint(cursor));
    // Set before rendering, so m_renderedEnd already counts this message.
    m_renderedEnd = index + 1;
    m_lastMessageId = message.id;
    if (message.isUser()) {
        TranscriptRenderer::message(cursor, message, m_editable, m_expandedThoughts);
        m_settledStart = m_starts.constLast();
        m_settledText = 0;
        m_settledCopy.clear();
        return;
    }
    // A reply's gap is rendered apart from its text, so the settled start lies after it and a
    // regrown reply keeps the gap.
    TranscriptRenderer::messageGap(cursor);
    m_settledStart = TranscriptRenderer::restingPoint(cursor);
    m_settledText = 0;
    m_settledThought = 0;
    m_settledCopy.clear();
    m_settledThoughts.clear();
    appendReplyRest(cursor, message);
}

void TranscriptTextView::appendReplyRest(QTextCursor &cursor, const AgentMessage &message)
{
    const QStringView text = message.text;
    // settledLength, given the previous settled length, returns the new one. E.g. 0 becoming 420
    // of a 500-character text: 0 to 420 is rendered and copied, m_settledStart is placed after it,
    // then 420 to 500 is rendered, and the next growth removes only from there.
    const qsizetype settled = MarkdownText::settledLength(text, m_settledText);
    // replyPart returns the thought count reached, kept so lastMessageOnlyGrew can compare those
    // thoughts.
    m_settledThought = TranscriptRenderer::replyPart(
        cursor, message, text.sliced(m_settledText, settled - m_settledText), m_settledThought,
        m_expandedThoughts);
    m_settledCopy.append(text.sliced(m_settledText, settled - m_settledText));
    m_settledText = settled;
    m_settledThoughts = message.thoughts.value_or(QStringList()).mid(0, m_settledThought);
    m_settledStart = TranscriptRenderer::restingPoint(cursor);
    TranscriptRenderer::replyPart(cursor, message, text.sliced(settled), m_settledThought,
                                  m_expandedThoughts);
}

void TranscriptTextView::appendTail(QTextCursor &cursor)
{
    m_tailStart = TranscriptRenderer::restingPoint(cursor);
    m_reasoningLine.reset();
    // The tail shows reasoning before activity, and the empty-conversation note only when no
    // message was rendered.
    if (m_reasoning) {
        TranscriptRenderer::thinkingHeader(cursor, m_thinkingCollapsed);
        if (!m_thinkingCollapsed)
            appendReasoningFrom(cursor, 0);
    } else if (m_activity) {
        TranscriptRenderer::activityLine(cursor, *m_activity);
    } else if (m_renderedEnd == 0) {
        TranscriptRenderer::emptyConversation(cursor);
    }
}

// Lines before the last cannot change as reasoning streams in; only the last is redone.
void TranscriptTextView::appendReasoningFrom(QTextCursor &cursor, qsizetype offset)
{
    // Example: offset 0 over "ab\ncd" renders "ab", records the line start with offset 3, then
    // renders "cd"; grown to "ab\ncde\nf", a regrow from offset 3 renders "cde" and records offset
    // 7 for "f".
    const QStringView rest = QStringView(*m_reasoning).sliced(offset);
    const qsizetype lastBreak = rest.lastIndexOf(u'\n');
    if (lastBreak >= 0) {
        TranscriptRenderer::reasoningText(cursor, rest.first(lastBreak));
        offset += lastBreak + 1;
    }
    // A line of reasoning opens with a plain block: it never joins the line above.
    m_reasoningLine = ReasoningLine{{cursor.position(), false}, offset};
    TranscriptRenderer::reasoningText(cursor, QStringView(*m_reasoning).sliced(offset));
}

qsizetype TranscriptTextView::lastScreenfulStart() const
{
    if (!m_conversation)
        return 0;
    const QFontMetrics metrics(TranscriptStyle::bodyFont(*document()));
    // At least 20 columns; the lines wanted are twice a screenful plus two, e.g. 62 for a
    // 600-pixel viewport at 20-pixel lines.
    const qsizetype columns =
        std::max<qsizetype>(20, viewport()->width() / std::max(1, metrics.averageCharWidth()));
    const qsizetype wanted = 2 * std::max(1, viewport()->height() / metrics.lineSpacing()) + 2;
    const QList<AgentMessage> &messages = m_conversation->messages();
    qsizetype lines = 0;
    qsizetype first = messages.size();
    while (first > 0 && lines < wanted) {
        const QString &text = messages[--first].text;
        lines += 3; // the gap and a line of edit link, note or cell border
        qsizetype lineLength = 0;
        // A line ends at a newline or after `columns` characters; counting stops once enough lines
        // are found.
        for (qsizetype i = 0; i < text.size() && lines < wanted; ++i) {
            if (text[i] != u'\n' && ++lineLength < columns)
                continue;
            ++lines;
            lineLength = 0;
        }
    }
    // The earliest message needed, or 0 when the whole conversation fits.
    return first;
}

void TranscriptTextView::fillEarlier()
{
    // A whole render is due anyway.
    if (!m_conversation || m_pending == Change::Everything || m_firstRendered == 0 ||
        m_firstRendered > m_conversation->messages().size())
        return;
    // The pass is timed to size the next one.
    QElapsedTimer clock;
    clock.start();
    const bool pinned = isAtBottom();
    m_anchors = pinned ? QList<ScrollAnchor>() : scrollAnchors();
    const qsizetype from = nextFillStart();
    const qsizetype characters = renderedCharacters(from, m_firstRendered);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    prependMessages(cursor, from);
    cursor.endEditBlock();
    applySelections();
    if (pinned)
        scrollToEnd();
    else
        restore(m_anchors);
    m_anchors.clear();
    // Layout dominates a pass and grows with the text, so the rate is a fair guide to the next.
    const double ms = std::max(0.5, double(clock.nsecsElapsed()) / 1e6);
    // Example: 20,000 characters prepended in 40 ms give 500 per ms; the 0.5 ms floor keeps a
    // near-instant pass from giving a huge rate, and the 50 floor keeps a slow one from starving
    // the next.
    m_fillCharactersPerMs = std::max(50.0, double(characters) / ms);
    // Further passes follow at once, each as its own timer event, so events are handled between
    // them.
    if (m_firstRendered > 0)
        m_fillTimer.start(0);
}

qsizetype TranscriptTextView::nextFillStart() const
{
    // The budget is the measured rate times FillPassTime.
    const auto budget = qsizetype(m_fillCharactersPerMs * FillPassTime);
    qsizetype from = m_firstRendered;
    qsizetype characters = 0;
    // At least one message, however long, or filling in would never end.
    do {
        characters += renderedCharacters(from - 1, from);
        --from;
    } while (from > 0 && characters + renderedCharacters(from - 1, from) <= budget);
    return from;
}

qsizetype TranscriptTextView::renderedCharacters(qsizetype from, qsizetype to) const
{
    // The gap, the notes and the links around a message's text count as a short line.
    constexpr qsizetype Surroundings = 100;
    const QList<AgentMessage> &messages = m_conversation->messages();
    qsizetype characters = 0;
    for (qsizetype i = from; i < to; ++i)
        characters += messages[i].text.size() + Surroundings;
    return characters;
}

void TranscriptTextView::finishFilling()
{
    // Pending changes are rendered first, so prepending works on current positions.
    flush();
    m_fillTimer.stop();
    const bool pinned = isAtBottom();
    m_anchors = pinned ? QList<ScrollAnchor>() : scrollAnchors();
    // The same range checks as fillEarlier: nothing left to prepend, or a message list shorter
    // than what is rendered.
    if (m_conversation && m_firstRendered > 0 &&
        m_firstRendered <= m_conversation->messages().size()) {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        prependMessages(cursor, 0);
        cursor.endEditBlock();
        applySelections();
    }
    if (pinned)
        scrollToEnd();
    else
        restore(m_anchors);
    m_anchors.clear();
}

void TranscriptTextView::replaced(int from, int oldEnd, int newEnd)
{
    const int delta = newEnd - oldEnd;
    // Positions at or after the old end move by the change in length; those before it stay.
    if (m_tailStart.position >= oldEnd)
        m_tailStart.position += delta;
    if (m_settledStart.position >= oldEnd)
        m_settledStart.position += delta;
    if (m_reasoningLine && m_reasoningLine->start.position >= oldEnd)
        m_reasoningLine->start.position += delta;
    m_colours.replace(*document(), from, oldEnd, newEnd);
    // Anchors inside the replaced text no longer point at the same content and are dropped.
    m_anchors.removeIf([from, oldEnd](const ScrollAnchor &anchor) {
        return anchor.position >= from && anchor.position < oldEnd;
    });
    for (ScrollAnchor &anchor : m_anchors) {
        if (anchor.position >= oldEnd)
            anchor.position += delta;
    }
}

// Everything from `from` on was rendered again.
void TranscriptTextView::replacedFrom(int from)
{
    m_colours.rescanFrom(*document(), from);
    // Anchors from one before `from` on are dropped; restore then falls back to an earlier one or
    // the old scroll value.
    m_anchors.removeIf([from](const ScrollAnchor &anchor) { return anchor.position >= from - 1; });
}

QList<TranscriptTextView::ScrollAnchor> TranscriptTextView::scrollAnchors() const
{
    const int top = verticalScrollBar()->value();
    // Hit-tests at the text's left inset on the top edge of the viewport.
    const int position =
        document()->documentLayout()->hitTest(QPointF(TextInset, top), Qt::FuzzyHit);
    if (position < 0)
        return {};
    // The offset is how far below the top of its line the view starts.
    QList<ScrollAnchor> anchors{{position, top - documentY(position)}};
    const auto next =
        std::upper_bound(m_starts.cbegin(), m_starts.cend(), position,
                         [](int at, const RestingPoint &start) { return at < start.position; });
    // A second anchor at the next message start, when on screen, is what restore uses if the first
    // lay inside replaced text and was dropped.
    if (next != m_starts.cend()) {
        const int y = documentY(next->position);
        if (y < top + viewport()->height())
            anchors.append({next->position, top - y});
    }
    return anchors;
}

void TranscriptTextView::restore(const QList<ScrollAnchor> &anchors)
{
    if (!anchors.isEmpty())
        verticalScrollBar()->setValue(documentY(anchors.front().position) + anchors.front().offset);
}

// The top of the line that holds `position`, in document coordinates.
int TranscriptTextView::documentY(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return 0;
    const QRectF box = document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const QTextLine line =
        layout ? layout->lineForTextPosition(position - block.position()) : QTextLine();
    // Block top plus the line's y inside the block; a position with no laid-out line gives the
    // block top.
    return qRound(box.top() + (line.isValid() ? line.y() : 0));
}

bool TranscriptTextView::applyFonts()
{
    const TranscriptTypefaces before = TranscriptTypefaces::of(*document());
    TranscriptFonts::applyTo(*document(), font());
    const TranscriptTypefaces after = TranscriptTypefaces::of(*document());
    // True only when the text family, fixed family or body size changed, so a repeat font event
    // triggers no new render.
    return before.text != after.text || before.fixed != after.fixed ||
           before.bodyPoints != after.bodyPoints;
}

void TranscriptTextView::applySelections()
{
    // Colour what is on screen and half a screen around it; scrolling asks again.
    const int margin = viewport()->height() / 2;
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QPointF top(0, verticalScrollBar()->value() - margin);
    const QPointF bottom(viewport()->width(),
                         verticalScrollBar()->value() + viewport()->height() + margin);
    const int from = std::max(0, layout->hitTest(top, Qt::FuzzyHit));
    int to = layout->hitTest(bottom, Qt::FuzzyHit);
    // A miss, or a range past the end of the document, colours up to the last character.
    if (to < 0 || bottom.y() >= layout->documentSize().height())
        to = document()->characterCount();
    QList<ExtraSelection> selections = m_colours.selections(*document(), from, to, palette());
    // The caret revealed under the pointer goes on top in the secondary label colour.
    if (m_revealedCaret) {
        QTextCursor caret(document());
        caret.setPosition(m_revealedCaret->start);
        caret.setPosition(m_revealedCaret->start + m_revealedCaret->length,
                          QTextCursor::KeepAnchor);
        QTextCharFormat shown;
        shown.setForeground(
            TranscriptPalette::resolve(TranscriptColour::SecondaryLabel, palette()));
        selections.append({caret, shown});
    }
    setExtraSelections(selections);
}

void TranscriptTextView::revealCaretAt(const QPoint &viewportPoint)
{
    const QPointF inDocument =
        viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // ExactHit: only a point on text can reveal a caret; selections are applied again only when
    // the range differs.
    const int position = document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    const std::optional<ThoughtCaret::Range> caret =
        position < 0 ? std::nullopt : ThoughtCaret::at(*document(), position);
    if (caret == m_revealedCaret)
        return;
    m_revealedCaret = caret;
    applySelections();
}

void TranscriptTextView::hideCaret()
{
    if (!m_revealedCaret)
        return;
    m_revealedCaret.reset();
    applySelections();
}

void TranscriptTextView::mouseMoveEvent(QMouseEvent *event)
{
    QTextBrowser::mouseMoveEvent(event);
    revealCaretAt(event->position().toPoint());
    // The renderer's own links (folds, "Edit") say what they do in their text.
    m_links.hoverAt(event->position().toPoint(), TranscriptProperty::OwnLink);
}

bool TranscriptTextView::viewportEvent(QEvent *event)
{
    // Leaving the viewport hides any revealed caret.
    if (event->type() == QEvent::Leave)
        hideCaret();
    return QTextBrowser::viewportEvent(event);
}

void TranscriptTextView::scrollToEnd()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TranscriptTextView::onLinkClicked(const QUrl &url)
{
    const std::optional<QTextCharFormat> link = MarkdownLinks::activatedLink(*this, url);
    // Links the renderer made are handled here; anything else goes to the link handler, by its
    // anchor href when one is found, else by the raw URL.
    if (link && link->boolProperty(TranscriptProperty::OwnLink))
        return followOwnLink(link->anchorHref());
    m_links.follow(link ? link->anchorHref() : url.toString());
}

void TranscriptTextView::followOwnLink(const QString &href)
{
    const QUrl url(href);
    // An edit link names a message; a thought link names either the live reasoning or one
    // message's thought by index.
    if (const std::optional<QUuid> id = TranscriptRenderer::editTarget(url)) {
        emit editMessageRequested(*id);
        return;
    }
    if (const std::optional<ThoughtTarget> target = TranscriptRenderer::thoughtTarget(url)) {
        if (target->kind == ThoughtTarget::Kind::Live)
            emit liveThinkingToggleRequested();
        else
            emit thoughtToggleRequested(target->messageId, target->index);
    }
}

void TranscriptTextView::setLinkOpener(LinkOpener opener)
{
    m_links.setLinkOpener(std::move(opener));
}

void TranscriptTextView::setFileOpener(FileOpener opener)
{
    m_links.setFileOpener(std::move(opener));
}

void TranscriptTextView::setCloneRoot(const std::optional<QString> &root)
{
    m_links.setCloneRoot(root);
}

void TranscriptTextView::performTextFinderAction(int action)
{
    // A search covers the whole conversation.
    finishFilling();
    switch (action) {
    case FindCommands::ShowFindInterface:
        // A new search starts at the top of what is on screen, not wherever rendering left the
        // cursor.
        if (!textCursor().hasSelection())
            setTextCursor(cursorForPosition(QPoint(0, 0)));
        placeFindBar();
        m_findBar->open();
        break;
    case FindCommands::NextMatch:
        findMatch(false);
        break;
    case FindCommands::PreviousMatch:
        findMatch(true);
        break;
    case FindCommands::SetSearchString:
        // Takes the current selection as the query.
        m_findBar->setQuery(textCursor().selectedText());
        break;
    default:
        break;
    }
}

void TranscriptTextView::findMatch(bool backwards)
{
    const QString text = m_findBar->query();
    if (text.isEmpty())
        return;
    finishFilling();
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // Searches from the cursor; on a miss it restarts once from the start, or from the end when
    // going back.
    if (find(text, flags))
        return;
    QTextCursor wrapped(document());
    wrapped.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    setTextCursor(wrapped);
    find(text, flags);
}

void TranscriptTextView::placeFindBar()
{
    const int height = m_findBar->sizeHint().height();
    // The bar sits in the top margin, so it does not cover text.
    setViewportMargins(0, height, 0, 0);
    m_findBar->setGeometry(0, 0, width(), height);
}

void TranscriptTextView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    // A resize can reflow text: the first render keeps to the end, and colours cover the new
    // visible range.
    keepPinnedUntilLaidOut();
    applySelections();
    if (m_findBar->isVisible())
        placeFindBar();
}

void TranscriptTextView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
        // Fills are painted first, in document coordinates, so the text is drawn over them; this
        // painter ends before the base class paints the same viewport.
        painter.translate(-offset);
        TranscriptFills::paint(painter, *document(), event->rect().translated(offset), palette());
    }
    QTextBrowser::paintEvent(event);
}

void TranscriptTextView::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    // Colours are resolved from the palette when applied, so a palette change only applies them
    // again.
    if (event->type() == QEvent::PaletteChange)
        applySelections();
    // Polishing and reparenting send this too, mostly with the font unchanged.
    if (event->type() == QEvent::FontChange && applyFonts())
        schedule(Change::Everything);
}

void TranscriptTextView::showEvent(QShowEvent *event)
{
    QTextBrowser::showEvent(event);
    // A render waiting on the frame timer is done at once, so the view appears with its text
    // current.
    flush();
    keepPinnedUntilLaidOut();
}

// Text rendered before the view had its real size reflows when it gets it; the first render
// stays at the end until then.
void TranscriptTextView::keepPinnedUntilLaidOut()
{
    if (!m_pinUntilLaidOut)
        return;
    scrollToEnd();
    if (isVisible() && viewport()->width() > 0 && viewport()->height() > 0)
        m_pinUntilLaidOut = false;
}

QVariant TranscriptTextView::loadResource(int, const QUrl &)
{
    // Returns nothing for every resource URL, so the document loads no external resources.
    return {};
}
