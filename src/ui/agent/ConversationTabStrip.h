#pragma once

#include <optional>

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "ui/widgets/TabReorderDelegate.h"

class AgentConversation;
class ConversationTab;
class SymbolButton;
class ProjectSession;
class QHBoxLayout;
class QMenu;
class QScrollArea;

// The agent pane's header: one tab per conversation of the session, in order, and the button
// for a new one. Tabs are made once per conversation and moved, not remade, when the order
// changes, so a tab being dragged survives the live reordering its drag causes.
class ConversationTabStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversationTabStrip)

public:
    explicit ConversationTabStrip(ProjectSession &session, QWidget *parent = nullptr);
    ~ConversationTabStrip() override;

    ConversationTab *tabFor(const QUuid &conversationId) const;
    QList<ConversationTab *> tabs() const;
    // The tab's context menu as it would open now; the caller owns it.
    QMenu *contextMenuFor(const QUuid &conversationId);
    const std::optional<QUuid> &renamingTabId() const { return m_renamingTabId; }
    const std::optional<QUuid> &draggingTabId() const { return m_draggingTabId; }
    void beginRename(const QUuid &conversationId);

private:
    void sync();
    void refresh();
    ConversationTab *makeTab(AgentConversation *conversation);
    void commitRename(const QUuid &conversationId, const QString &draft);
    void cancelRename();
    void scrollToActive();
    bool isBusy(const QUuid &conversationId) const;

    ProjectSession &m_session;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    SymbolButton *m_newTab;
    QHash<QUuid, ConversationTab *> m_tabs;
    std::optional<QUuid> m_renamingTabId;
    std::optional<QUuid> m_draggingTabId;
};
