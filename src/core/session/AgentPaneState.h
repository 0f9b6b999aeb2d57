#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUuid>

#include "core/agent/AgentMode.h"

class AgentConversation;

// What the agent pane of one project window shows and how it is set up: the mode, auto flag and
// model of the next turn, the conversation tabs, the running turn's conversation, activity and
// live reasoning, the reasoning folds and whether the pane is shown.
//
// Owned by its session; views read and hear it here, and the chat store and the preferences
// follow it through these notices. Holds values only: the rules that change
// them live with the agent turn and the session's conversation operations. UI thread only.
class AgentPaneState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AgentPaneState)
    Q_MOC_INCLUDE("core/agent/AgentConversation.h")

    Q_PROPERTY(AgentMode agentMode READ agentMode WRITE setAgentMode NOTIFY agentModeChanged)
    Q_PROPERTY(bool agentAuto READ agentAuto WRITE setAgentAuto NOTIFY agentAutoChanged)
    Q_PROPERTY(
        QString agentModelId READ agentModelId WRITE setAgentModelId NOTIFY agentModelIdChanged)
    Q_PROPERTY(QList<AgentConversation *> conversations READ conversations WRITE setConversations
                   NOTIFY conversationsChanged)
    Q_PROPERTY(QUuid activeConversationId READ activeConversationId WRITE setActiveConversationId
                   NOTIFY activeConversationIdChanged)
    Q_PROPERTY(bool agentVisible READ agentVisible WRITE setAgentVisible NOTIFY agentVisibleChanged)
    Q_PROPERTY(bool agentBusy READ agentBusy WRITE setAgentBusy NOTIFY agentBusyChanged)
    Q_PROPERTY(std::optional<QUuid> busyConversationId READ busyConversationId WRITE
                   setBusyConversationId NOTIFY busyConversationIdChanged)
    Q_PROPERTY(std::optional<QString> agentActivity READ agentActivity WRITE setAgentActivity NOTIFY
                   agentActivityChanged)
    Q_PROPERTY(std::optional<QString> agentReasoning READ agentReasoning WRITE setAgentReasoning
                   NOTIFY agentReasoningChanged)
    Q_PROPERTY(bool liveThinkingCollapsed READ liveThinkingCollapsed WRITE setLiveThinkingCollapsed
                   NOTIFY liveThinkingCollapsedChanged)
    Q_PROPERTY(QSet<QString> expandedThoughts READ expandedThoughts WRITE setExpandedThoughts NOTIFY
                   expandedThoughtsChanged)

public:
    static inline const QString DefaultModelId = QStringLiteral("grok-4.6");

    explicit AgentPaneState(AgentMode mode, QObject *parent);

    AgentMode agentMode() const { return m_agentMode; }
    void setAgentMode(AgentMode mode);
    bool agentAuto() const { return m_agentAuto; }
    void setAgentAuto(bool automatic);
    const QString &agentModelId() const { return m_agentModelId; }
    void setAgentModelId(const QString &modelId);

    // The tabs of the pane, in order. The state owns them.
    const QList<AgentConversation *> &conversations() const { return m_conversations; }
    // Takes ownership of every conversation in the list; conversations left out are deleted.
    void setConversations(const QList<AgentConversation *> &conversations);
    const QUuid &activeConversationId() const { return m_activeConversationId; }
    void setActiveConversationId(const QUuid &id);
    // The conversation with `activeConversationId`, or the first one when none matches.
    AgentConversation *activeConversation() const;

    bool agentVisible() const { return m_agentVisible; }
    void setAgentVisible(bool visible);
    bool agentBusy() const { return m_agentBusy; }
    void setAgentBusy(bool busy);
    const std::optional<QUuid> &busyConversationId() const { return m_busyConversationId; }
    void setBusyConversationId(const std::optional<QUuid> &id);
    const std::optional<QString> &agentActivity() const { return m_agentActivity; }
    void setAgentActivity(const std::optional<QString> &activity);
    const std::optional<QString> &agentReasoning() const { return m_agentReasoning; }
    void setAgentReasoning(const std::optional<QString> &reasoning);
    // Appends one streamed piece in place (present and empty when it was absent), so a long
    // reasoning grows in amortised constant time per piece instead of being copied whole.
    void appendAgentReasoning(QStringView text);
    bool liveThinkingCollapsed() const { return m_liveThinkingCollapsed; }
    void setLiveThinkingCollapsed(bool collapsed);
    const QSet<QString> &expandedThoughts() const { return m_expandedThoughts; }
    void setExpandedThoughts(const QSet<QString> &keys);

signals:
    void agentModeChanged();
    void agentAutoChanged();
    void agentModelIdChanged();
    void conversationsChanged();
    void activeConversationIdChanged();
    void agentVisibleChanged();
    void agentBusyChanged();
    void busyConversationIdChanged();
    void agentActivityChanged();
    void agentReasoningChanged();
    // The live reasoning grew by `delta`: the streamed counterpart of `agentReasoningChanged`.
    void agentReasoningAppended(const QString &delta);
    void liveThinkingCollapsedChanged();
    void expandedThoughtsChanged();

private:
    AgentMode m_agentMode;
    bool m_agentAuto = true;
    QString m_agentModelId = DefaultModelId;
    QList<AgentConversation *> m_conversations;
    QUuid m_activeConversationId;
    bool m_agentVisible = true;
    bool m_agentBusy = false;
    std::optional<QUuid> m_busyConversationId;
    std::optional<QString> m_agentActivity;
    std::optional<QString> m_agentReasoning;
    bool m_liveThinkingCollapsed = false;
    QSet<QString> m_expandedThoughts;
};
