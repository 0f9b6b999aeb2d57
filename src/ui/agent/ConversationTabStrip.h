#pragma once

#include <optional>

#include <QHash>
#include <QUuid>

#include "ui/widgets/TabReorderDelegate.h"
#include "ui/widgets/TabStrip.h"

class AgentConversation;
class ConversationTab;
class SymbolButton;
class ProjectSession;
class QMenu;

// The agent pane's header: one tab per conversation of the session, in order, and the button
// for a new one.
class ConversationTabStrip final : public TabStrip {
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
    QList<QUuid> conversationIds() const;
    AgentConversation *conversation(const QUuid &conversationId) const;
    ConversationTab *makeTab(AgentConversation *conversation);
    void commitRename(const QUuid &conversationId, const QString &draft);
    void cancelRename();
    bool isBusy(const QUuid &conversationId) const;

    ProjectSession &m_session;
    SymbolButton *m_newTab;
    QHash<QUuid, ConversationTab *> m_tabs;
    std::optional<QUuid> m_renamingTabId;
    std::optional<QUuid> m_draggingTabId;
};
