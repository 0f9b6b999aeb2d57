#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QSet>
#include <QString>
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
// the last message only from its last settled block, appended messages are added at the end,
// anything else renders everything again. Changes are applied at most once per frame. Stays at
// the bottom while the reader is there, and goes there for a new user message.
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
    enum class Change { None, Tail, LastMessage, Everything };

    void schedule(Change change);
    void onTextAppended(qsizetype index);
    void onLinkClicked(const QUrl &url);
    void followOwnLink(const QString &href);

    void renderEverything(QTextCursor &cursor);
    void renderFromLastMessage(QTextCursor &cursor);
    void renderTail(QTextCursor &cursor);
    void appendMessage(QTextCursor &cursor, qsizetype index);
    void appendReplyRest(QTextCursor &cursor, const AgentMessage &message);
    void appendTail(QTextCursor &cursor);
    void recolour(int fromPosition);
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
    QTimer m_frameTimer;
    bool m_rendered = false;

    // What the document holds: the first m_renderedCount messages, then the live tail.
    qsizetype m_renderedCount = 0;
    RestingPoint m_lastMessageStart;
    // Inside the last message, when it is a reply: its text up to m_settledText can no longer
    // change how it renders; its rest starts at m_settledStart, numbering thoughts from
    // m_settledThought.
    RestingPoint m_settledStart;
    qsizetype m_settledText = 0;
    int m_settledThought = 0;
    RestingPoint m_tailStart;
    // The last rendered message got more text since it was rendered.
    bool m_lastMessageGrew = false;
    bool m_pinUntilLaidOut = false;

    TranscriptColourRuns m_colours;
    std::optional<ThoughtCaret::Range> m_revealedCaret;
    TranscriptFindBar *m_findBar;
    MarkdownLinks m_links;
};
