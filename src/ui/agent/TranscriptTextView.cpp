#include "ui/agent/TranscriptTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMessage.h"
#include "core/agent/MarkdownText.h"
#include "core/transcript/TranscriptColour.h"
#include "core/transcript/TranscriptProperty.h"
#include "core/transcript/TranscriptRenderer.h"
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
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setCursorWidth(0); // selectable by keyboard, but nothing here is typed into
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(TextInset);
    TranscriptFonts::applyTo(*document());

    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(FrameInterval);
    connect(&m_frameTimer, &QTimer::timeout, this, &TranscriptTextView::flush);
    connect(this, &QTextBrowser::anchorClicked, this, &TranscriptTextView::onLinkClicked);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TranscriptTextView::applySelections);

    m_findBar->hide();
    // Searching as the text is typed starts again from where the current match begins.
    connect(m_findBar, &TranscriptFindBar::searchEdited, this, [this] {
        QTextCursor from = textCursor();
        from.setPosition(from.selectionStart());
        setTextCursor(from);
        findMatch(false);
    });
    connect(m_findBar, &TranscriptFindBar::nextRequested, this, [this] { findMatch(false); });
    connect(m_findBar, &TranscriptFindBar::previousRequested, this, [this] { findMatch(true); });
    connect(m_findBar, &TranscriptFindBar::closed, this, [this] {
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
    if (m_conversation)
        m_conversation->disconnect(this);
    m_conversation = conversation;
    if (conversation) {
        connect(conversation, &AgentConversation::messageTextAppended, this,
                [this](qsizetype index) { onTextAppended(index); });
        connect(conversation, &AgentConversation::messageAppended, this,
                [this] { schedule(Change::LastMessage); });
        connect(conversation, &AgentConversation::messageChanged, this,
                [this] { schedule(Change::Everything); });
        connect(conversation, &AgentConversation::messagesReset, this,
                [this] { schedule(Change::Everything); });
    }
    m_rendered = false;
    schedule(Change::Everything);
}

void TranscriptTextView::setEditable(bool editable)
{
    if (std::exchange(m_editable, editable) != editable)
        schedule(Change::Everything);
}

void TranscriptTextView::setActivity(const std::optional<QString> &activity)
{
    if (std::exchange(m_activity, activity) != activity)
        schedule(Change::Tail);
}

void TranscriptTextView::setReasoning(const std::optional<QString> &reasoning)
{
    if (std::exchange(m_reasoning, reasoning) != reasoning)
        schedule(Change::Tail);
}

void TranscriptTextView::setThinkingCollapsed(bool collapsed)
{
    if (std::exchange(m_thinkingCollapsed, collapsed) != collapsed)
        schedule(Change::Tail);
}

void TranscriptTextView::setExpandedThoughts(const QSet<QString> &keys)
{
    if (std::exchange(m_expandedThoughts, keys) != keys)
        schedule(Change::Everything);
}

bool TranscriptTextView::isAtBottom() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() >= bar->maximum() - PinDistance;
}

void TranscriptTextView::schedule(Change change)
{
    m_pending = std::max(m_pending, change);
    if (!m_frameTimer.isActive())
        m_frameTimer.start();
}

// Only the last message streams; growth anywhere else is rare enough to render it all. A reply
// appended since the last render is rendered whole anyway.
void TranscriptTextView::onTextAppended(qsizetype index)
{
    const bool isLast = m_conversation && index == m_conversation->messages().size() - 1 &&
                        index >= m_renderedCount - 1;
    if (!isLast)
        return schedule(Change::Everything);
    if (index == m_renderedCount - 1)
        m_lastMessageGrew = true;
    schedule(Change::LastMessage);
}

void TranscriptTextView::flush()
{
    m_frameTimer.stop();
    const Change change = std::exchange(m_pending, Change::None);
    if (change == Change::None)
        return;
    const QList<AgentMessage> none;
    const QList<AgentMessage> &messages = m_conversation ? m_conversation->messages() : none;
    const bool initial = !m_rendered;
    const bool pinned = initial || isAtBottom();
    bool newUserMessage = false;
    for (qsizetype i = m_renderedCount; i < messages.size() && !initial; ++i)
        newUserMessage = newUserMessage || messages[i].isUser();

    const int scrollValue = verticalScrollBar()->value();
    QTextCursor cursor(document());
    // One edit block, so the layout runs once for the frame rather than after every insertion
    // (a table is laid out whole again for each cell).
    cursor.beginEditBlock();
    if (change == Change::Everything || initial)
        renderEverything(cursor);
    else if (change == Change::LastMessage)
        renderFromLastMessage(cursor);
    else
        renderTail(cursor);
    cursor.endEditBlock();
    m_rendered = true;

    m_pinUntilLaidOut = m_pinUntilLaidOut || initial;
    keepPinnedUntilLaidOut();
    if (pinned || newUserMessage)
        scrollToEnd();
    else
        verticalScrollBar()->setValue(scrollValue);
}

void TranscriptTextView::renderEverything(QTextCursor &cursor)
{
    TranscriptRenderer::removeFrom(cursor, {});
    m_renderedCount = 0;
    m_lastMessageGrew = false;
    m_lastMessageStart = m_settledStart = {};
    if (m_conversation) {
        for (qsizetype i = 0; i < m_conversation->messages().size(); ++i)
            appendMessage(cursor, i);
    }
    appendTail(cursor);
    recolour(0);
}

void TranscriptTextView::renderFromLastMessage(QTextCursor &cursor)
{
    const QList<AgentMessage> &messages = m_conversation->messages();
    if (m_renderedCount == 0 || m_renderedCount > messages.size())
        return renderEverything(cursor);
    const qsizetype last = m_renderedCount - 1;
    const AgentMessage &message = messages[last];
    const bool wholeMessage = message.isUser() || m_settledText > message.text.size();
    int changedFrom = wholeMessage ? m_lastMessageStart.position : m_settledStart.position;
    if (!std::exchange(m_lastMessageGrew, false)) {
        changedFrom = m_tailStart.position;
        TranscriptRenderer::removeFrom(cursor, m_tailStart);
    } else if (wholeMessage) {
        TranscriptRenderer::removeFrom(cursor, m_lastMessageStart);
        m_renderedCount = last;
        appendMessage(cursor, last);
    } else {
        TranscriptRenderer::removeFrom(cursor, m_settledStart);
        appendReplyRest(cursor, message);
    }
    for (qsizetype i = m_renderedCount; i < messages.size(); ++i)
        appendMessage(cursor, i);
    appendTail(cursor);
    recolour(changedFrom);
}

void TranscriptTextView::renderTail(QTextCursor &cursor)
{
    TranscriptRenderer::removeFrom(cursor, m_tailStart);
    appendTail(cursor);
    recolour(m_tailStart.position);
}

void TranscriptTextView::appendMessage(QTextCursor &cursor, qsizetype index)
{
    const AgentMessage &message = m_conversation->messages()[index];
    m_lastMessageStart = TranscriptRenderer::restingPoint(cursor);
    m_renderedCount = index + 1;
    if (message.isUser()) {
        TranscriptRenderer::message(cursor, message, m_editable, m_expandedThoughts);
        m_settledStart = m_lastMessageStart;
        return;
    }
    TranscriptRenderer::messageGap(cursor);
    m_settledStart = TranscriptRenderer::restingPoint(cursor);
    m_settledText = 0;
    m_settledThought = 0;
    appendReplyRest(cursor, message);
}

void TranscriptTextView::appendReplyRest(QTextCursor &cursor, const AgentMessage &message)
{
    const QStringView text = message.text;
    const qsizetype settled = MarkdownText::settledLength(text, m_settledText);
    m_settledThought = TranscriptRenderer::replyPart(
        cursor, message, text.sliced(m_settledText, settled - m_settledText), m_settledThought,
        m_expandedThoughts);
    m_settledText = settled;
    m_settledStart = TranscriptRenderer::restingPoint(cursor);
    TranscriptRenderer::replyPart(cursor, message, text.sliced(settled), m_settledThought,
                                  m_expandedThoughts);
}

void TranscriptTextView::appendTail(QTextCursor &cursor)
{
    m_tailStart = TranscriptRenderer::restingPoint(cursor);
    TranscriptRenderer::liveTail(cursor, m_activity, m_reasoning, m_thinkingCollapsed);
}

void TranscriptTextView::recolour(int fromPosition)
{
    m_revealedCaret.reset(); // the text under the pointer may have changed
    m_colours.rescanFrom(*document(), fromPosition);
    applySelections();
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
    if (to < 0 || bottom.y() >= layout->documentSize().height())
        to = document()->characterCount();
    QList<ExtraSelection> selections = m_colours.selections(*document(), from, to, palette());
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
    if (link && link->boolProperty(TranscriptProperty::OwnLink))
        return followOwnLink(link->anchorHref());
    m_links.follow(link ? link->anchorHref() : url.toString());
}

void TranscriptTextView::followOwnLink(const QString &href)
{
    const QUrl url(href);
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
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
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
    setViewportMargins(0, height, 0, 0);
    m_findBar->setGeometry(0, 0, width(), height);
}

void TranscriptTextView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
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
        painter.translate(-offset);
        TranscriptFills::paint(painter, *document(), event->rect().translated(offset), palette());
    }
    QTextBrowser::paintEvent(event);
}

void TranscriptTextView::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applySelections();
}

void TranscriptTextView::showEvent(QShowEvent *event)
{
    QTextBrowser::showEvent(event);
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
    return {};
}
