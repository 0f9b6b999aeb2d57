#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QTimer>
#include <QUuid>

#include "core/transcript/RestingPoint.h"
#include "core/transcript/ThoughtCaret.h"
#include "ui/widgets/MarkdownLinks.h"
#include "ui/widgets/TranscriptColourRuns.h"

class AgentConversation;
class TranscriptFindBar;
struct AgentMessage;

// One conversation as a single read-only, selectable rich text. Renders everything when given
// a conversation, then follows the conversation's fine-grained notices: streamed text re-renders
// the last message only from its last settled block, appended messages are added at the end, a
// changed message (a tool call, a finished thought, a fold, the "Edit" link coming or going) is
// rendered again alone, and live reasoning grows from its last line. Text elsewhere is left as it
// is, so a selection, a find match and what is on screen stay put. Changes are applied at most
// once per frame. Stays at the bottom while the reader is there, and goes there for a new user
// message.
//
// A long conversation opens on its last screenful; the earlier messages are rendered in later
// passes, above what is on screen and without moving it. Finding first renders what is missing.
//
// Ctrl+F opens a find bar above the text.
//
// The fold caret of a reasoning header is clear until the pointer is over the header's line.
//
// Clicks on the transcript's own links (those the renderer made) are reported as requests; the
// pane forwards them to the session. Other links, from markdown, are MarkdownLinks' to follow,
// even when they use the transcript's own schemes.
class TranscriptTextView final : public QTextBrowser {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranscriptTextView)
    Q_MOC_INCLUDE("core/agent/AgentConversation.h")

public:
    // Within this many points of the end counts as being at the bottom.
    static constexpr int PinDistance = 8;
    static constexpr int FrameInterval = 16; // ms
    // While a long conversation fills in, each pass renders earlier messages for about
    // FillPassTime, starting with FillPassCharacters and sized after the passes before it, so
    // input waits at most that long. The first pass waits FillDelay, so that the opening frame is
    // over by then.
    static constexpr qsizetype FillPassCharacters = 3'000;
    static constexpr int FillPassTime = 10; // ms
    static constexpr int FillDelay = 50;    // ms

    explicit TranscriptTextView(QWidget *parent = nullptr);

    AgentConversation *conversation() const;
    void setConversation(AgentConversation *conversation);

    // Whether user messages get an "Edit" link.
    void setEditable(bool editable);
    // The running turn's activity and live reasoning, when it runs in this conversation.
    void setActivity(const std::optional<QString> &activity);
    void setReasoning(const std::optional<QString> &reasoning);
    void setThinkingCollapsed(bool collapsed);
    void setExpandedThoughts(const QSet<QString> &keys);

    // Where the links that are not the transcript's own go (MarkdownLinks).
    using LinkOpener = MarkdownLinks::LinkOpener;
    using FileOpener = MarkdownLinks::FileOpener;
    void setLinkOpener(LinkOpener opener);
    void setFileOpener(FileOpener opener);
    void setCloneRoot(const std::optional<QString> &root);

    // Applies pending changes now rather than at the next frame.
    void flush();
    bool isAtBottom() const;
    // The first message the document holds: above 0 while a long conversation fills in.
    qsizetype firstRenderedMessage() const { return m_firstRendered; }
    // Renders every earlier message still missing, now.
    void finishFilling();

    // Nothing: QTextBrowser would read an image's name as a file to load, and no image here
    // comes from disk (thumbnails are the document's own resources).
    QVariant loadResource(int type, const QUrl &name) override;

public slots:
    // The Edit menu's find commands (FindCommands::Action), sent to the focused text view.
    void performTextFinderAction(int action);

signals:
    void editMessageRequested(const QUuid &messageId);
    void thoughtToggleRequested(const QUuid &messageId, int index);
    void liveThinkingToggleRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Ordered: a larger change includes the smaller ones.
    enum class Change { None, Reasoning, Tail, LastMessage, Everything };
    // A document position near the top of the view and how far above it the view starts, to
    // keep it in place while text elsewhere changes.
    struct ScrollAnchor {
        int position = 0;
        int offset = 0;
    };

    void schedule(Change change);
    void onTextAppended(qsizetype index);
    void onMessageChanged(qsizetype index);
    void onLinkClicked(const QUrl &url);
    void followOwnLink(const QString &href);

    void renderEverything(QTextCursor &cursor, bool lastScreenfulFirst);
    void renderFromLastMessage(QTextCursor &cursor);
    void renderTail(QTextCursor &cursor);
    void growReasoning(QTextCursor &cursor);
    void redoMessage(QTextCursor &cursor, qsizetype index);
    void prependMessages(QTextCursor &cursor, qsizetype from);
    void appendMessage(QTextCursor &cursor, qsizetype index);
    void appendReplyRest(QTextCursor &cursor, const AgentMessage &message);
    void appendTail(QTextCursor &cursor);
    void appendReasoningFrom(QTextCursor &cursor, qsizetype offset);
    // Whether the last rendered message changed only after its settled part.
    bool lastMessageOnlyGrew(const AgentMessage &message) const;
    // The first message of roughly the last two screenfuls of the conversation.
    qsizetype lastScreenfulStart() const;
    void fillEarlier();
    // The first message of the next pass, so that it takes about FillPassTime.
    qsizetype nextFillStart() const;
    // Roughly how much text messages `from` to `to` (excluded) render.
    qsizetype renderedCharacters(qsizetype from, qsizetype to) const;
    // Bookkeeping after the document changed: positions after the change move, colours are read
    // again for the new text, and a scroll anchor inside the change is dropped.
    void replaced(int from, int oldEnd, int newEnd);
    void replacedFrom(int from);
    // The position at the top of the view and, should that one be rendered again, the start of
    // the first message below it on screen.
    QList<ScrollAnchor> scrollAnchors() const;
    void restore(const QList<ScrollAnchor> &anchors);
    int documentY(int position) const;
    // Stores the window's fonts on the document; whether they differ from those it had.
    bool applyFonts();
    void scrollToEnd();
    // The caret of a reasoning header shows only while the pointer is over that header.
    void revealCaretAt(const QPoint &viewportPoint);
    void hideCaret();
    void applySelections();
    // Selects the next (or previous) match of the find text after (or before) the selection,
    // wrapping around the transcript.
    void findMatch(bool backwards);
    void placeFindBar();
    void keepPinnedUntilLaidOut();

    QPointer<AgentConversation> m_conversation;
    bool m_editable = true;
    std::optional<QString> m_activity;
    std::optional<QString> m_reasoning;
    bool m_thinkingCollapsed = false;
    QSet<QString> m_expandedThoughts;

    Change m_pending = Change::None;
    // Messages before the last rendered one to render again.
    QSet<qsizetype> m_changedMessages;
    QTimer m_frameTimer;
    QTimer m_fillTimer;
    // Characters a fill pass renders in about FillPassTime, learnt from the passes so far.
    double m_fillCharactersPerMs = double(FillPassCharacters) / FillPassTime;
    bool m_rendered = false;

    // What the document holds: messages m_firstRendered to m_renderedEnd (excluded), message
    // m_firstRendered + i from m_starts[i], then the live tail from m_tailStart.
    qsizetype m_firstRendered = 0;
    qsizetype m_renderedEnd = 0;
    QList<RestingPoint> m_starts;
    // Inside the last message, when it is a reply: its text up to m_settledText (a copy of which
    // is m_settledCopy) can no longer change how it renders; its rest starts at m_settledStart,
    // numbering thoughts from m_settledThought (those before it were m_settledThoughts).
    RestingPoint m_settledStart;
    qsizetype m_settledText = 0;
    int m_settledThought = 0;
    QString m_settledCopy;
    QStringList m_settledThoughts;
    QUuid m_lastMessageId;
    RestingPoint m_tailStart;
    // The live reasoning's last line: where its block starts and where it starts in the text.
    struct ReasoningLine {
        RestingPoint start;
        qsizetype offset = 0;
    };
    std::optional<ReasoningLine> m_reasoningLine;
    // The last rendered message got more text since it was rendered, or changed otherwise.
    bool m_lastMessageGrew = false;
    bool m_lastMessageChanged = false;
    bool m_pinUntilLaidOut = false;
    // While a render runs and the view is not pinned: what keeps the view in place, best first.
    // Anchors inside text rendered again are dropped.
    QList<ScrollAnchor> m_anchors;

    TranscriptColourRuns m_colours;
    std::optional<ThoughtCaret::Range> m_revealedCaret;
    TranscriptFindBar *m_findBar;
    MarkdownLinks m_links;
};
