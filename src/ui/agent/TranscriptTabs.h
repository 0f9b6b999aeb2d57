#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QStackedWidget>
#include <QString>
#include <QUuid>

#include "ui/agent/TranscriptTextView.h"

class AgentConversation;

// The transcripts of the open conversation tabs: one view per conversation that has been shown,
// kept while its tab stays open, so each tab keeps its rendered text and scroll position and a
// switch only swaps views. The turn's inputs (editability, activity, live reasoning, folds) go
// to the shown view; a view shown again gets them at that moment.
class TranscriptTabs final : public QStackedWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranscriptTabs)

public:
    explicit TranscriptTabs(QWidget *parent = nullptr);

    // Shows `active`'s view, making it on first show; drops the views of conversations that
    // are not in `open`.
    void showConversation(const QList<AgentConversation *> &open, AgentConversation *active);
    TranscriptTextView *currentView() const;
    TranscriptTextView *viewFor(const QUuid &conversationId) const;

    void setEditable(bool editable);
    void setActivity(const std::optional<QString> &activity);
    void setReasoning(const std::optional<QString> &reasoning);
    void setThinkingCollapsed(bool collapsed);
    void setExpandedThoughts(const QSet<QString> &keys);
    void setLinkOpener(TranscriptTextView::LinkOpener opener);
    void setFileOpener(TranscriptTextView::FileOpener opener);
    void setCloneRoot(const std::optional<QString> &root);

signals:
    void editMessageRequested(const QUuid &messageId);
    void thoughtToggleRequested(const QUuid &messageId, int index);
    void liveThinkingToggleRequested();

private:
    TranscriptTextView *makeView(AgentConversation *conversation);
    void dropClosed(const QList<AgentConversation *> &open);
    void applyInputs(TranscriptTextView *view) const;

    QHash<QUuid, TranscriptTextView *> m_views;
    bool m_editable = true;
    std::optional<QString> m_activity;
    std::optional<QString> m_reasoning;
    bool m_thinkingCollapsed = false;
    QSet<QString> m_expandedThoughts;
    TranscriptTextView::LinkOpener m_openLink;
    TranscriptTextView::FileOpener m_openFile;
    std::optional<QString> m_cloneRoot;
};
