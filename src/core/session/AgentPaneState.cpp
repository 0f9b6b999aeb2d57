/*
 * Implements the pane state's setters. Most go through one helper that compares, stores and emits
 * the matching change signal, so storing an equal value is silent. The conversation list takes
 * ownership of its tabs and deletes the ones it drops. Live reasoning also has an in-place append
 * that emits both a change and an append notice.
 */
#include "core/session/AgentPaneState.h"

#include <utility>

#include "core/agent/AgentConversation.h"

namespace {

// The observable setter of the house style: equal values change nothing and notify nobody.
template<typename T, typename Signal>
void assign(AgentPaneState *state, T &field, const T &value, Signal changed)
{
    // For the optional fields, an absent value equals only another absent one.
    if (field == value)
        return;
    field = value;
    // `changed` is a pointer to a member signal, so one helper serves every property.
    emit(state->*changed)();
}

} // namespace

AgentPaneState::AgentPaneState(AgentMode mode, QObject *parent)
    : QObject(parent)
    , m_agentMode(mode)
{
}

void AgentPaneState::setAgentMode(AgentMode mode)
{
    assign(this, m_agentMode, mode, &AgentPaneState::agentModeChanged);
}

void AgentPaneState::setAgentAuto(bool automatic)
{
    assign(this, m_agentAuto, automatic, &AgentPaneState::agentAutoChanged);
}

void AgentPaneState::setAgentModelId(const QString &modelId)
{
    assign(this, m_agentModelId, modelId, &AgentPaneState::agentModelIdChanged);
}

void AgentPaneState::setConversations(const QList<AgentConversation *> &conversations)
{
    if (conversations == m_conversations)
        return;
    // The new list is stored and reparented before the notice, so listeners see owned tabs; the
    // old list is kept to find the dropped ones.
    const QList<AgentConversation *> previous = std::exchange(m_conversations, conversations);
    for (AgentConversation *conversation : m_conversations)
        conversation->setParent(this);
    emit conversationsChanged();
    for (AgentConversation *conversation : previous) {
        // A conversation in both lists survives. deleteLater defers deletion to the event loop, so
        // a listener still holding a dropped pointer during the notice does not see it freed.
        if (!m_conversations.contains(conversation))
            conversation->deleteLater();
    }
}

void AgentPaneState::setActiveConversationId(const QUuid &id)
{
    assign(this, m_activeConversationId, id, &AgentPaneState::activeConversationIdChanged);
}

AgentConversation *AgentPaneState::activeConversation() const
{
    for (AgentConversation *conversation : m_conversations) {
        if (conversation->id() == m_activeConversationId)
            return conversation;
    }
    // No match, including a null id, falls back to the first tab.
    return m_conversations.isEmpty() ? nullptr : m_conversations.first();
}

void AgentPaneState::setAgentVisible(bool visible)
{
    assign(this, m_agentVisible, visible, &AgentPaneState::agentVisibleChanged);
}

void AgentPaneState::setAgentBusy(bool busy)
{
    assign(this, m_agentBusy, busy, &AgentPaneState::agentBusyChanged);
}

void AgentPaneState::setBusyConversationId(const std::optional<QUuid> &id)
{
    assign(this, m_busyConversationId, id, &AgentPaneState::busyConversationIdChanged);
}

void AgentPaneState::setAgentActivity(const std::optional<QString> &activity)
{
    assign(this, m_agentActivity, activity, &AgentPaneState::agentActivityChanged);
}

void AgentPaneState::setAgentReasoning(const std::optional<QString> &reasoning)
{
    assign(this, m_agentReasoning, reasoning, &AgentPaneState::agentReasoningChanged);
}

void AgentPaneState::appendAgentReasoning(QStringView text)
{
    // An empty piece matters only when it turns absent reasoning into present and empty.
    if (text.isEmpty() && m_agentReasoning)
        return;
    if (!m_agentReasoning)
        m_agentReasoning.emplace();
    m_agentReasoning->append(text);
    emit agentReasoningChanged();
    // The append notice carries only non-empty pieces, while the change notice fires either way.
    if (!text.isEmpty())
        emit agentReasoningAppended(text.toString());
}

void AgentPaneState::setLiveThinkingCollapsed(bool collapsed)
{
    assign(this, m_liveThinkingCollapsed, collapsed, &AgentPaneState::liveThinkingCollapsedChanged);
}

void AgentPaneState::setExpandedThoughts(const QSet<QString> &keys)
{
    assign(this, m_expandedThoughts, keys, &AgentPaneState::expandedThoughtsChanged);
}
