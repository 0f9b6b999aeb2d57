#include "core/session/AgentPaneState.h"

#include <utility>

#include "core/agent/AgentConversation.h"

namespace {

// The observable setter of the house style: equal values change nothing and notify nobody.
template<typename T, typename Signal>
void assign(AgentPaneState *state, T &field, const T &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit(state->*changed)();
}

} // namespace

AgentPaneState::AgentPaneState(AgentMode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
{
}

void AgentPaneState::setMode(AgentMode mode)
{
    assign(this, m_mode, mode, &AgentPaneState::modeChanged);
}

void AgentPaneState::setAutomatic(bool automatic)
{
    assign(this, m_automatic, automatic, &AgentPaneState::automaticChanged);
}

void AgentPaneState::setModelId(const QString &modelId)
{
    assign(this, m_modelId, modelId, &AgentPaneState::modelIdChanged);
}

void AgentPaneState::setConversations(const QList<AgentConversation *> &conversations)
{
    if (conversations == m_conversations)
        return;
    const QList<AgentConversation *> previous = std::exchange(m_conversations, conversations);
    for (AgentConversation *conversation : m_conversations)
        conversation->setParent(this);
    emit conversationsChanged();
    for (AgentConversation *conversation : previous) {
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
    return m_conversations.isEmpty() ? nullptr : m_conversations.first();
}

void AgentPaneState::setVisible(bool visible)
{
    assign(this, m_visible, visible, &AgentPaneState::visibleChanged);
}

void AgentPaneState::setBusy(bool busy)
{
    assign(this, m_busy, busy, &AgentPaneState::busyChanged);
}

void AgentPaneState::setBusyConversationId(const std::optional<QUuid> &id)
{
    assign(this, m_busyConversationId, id, &AgentPaneState::busyConversationIdChanged);
}

void AgentPaneState::setActivity(const std::optional<QString> &activity)
{
    assign(this, m_activity, activity, &AgentPaneState::activityChanged);
}

void AgentPaneState::setReasoning(const std::optional<QString> &reasoning)
{
    assign(this, m_reasoning, reasoning, &AgentPaneState::reasoningChanged);
}

void AgentPaneState::appendReasoning(QStringView text)
{
    if (text.isEmpty() && m_reasoning)
        return;
    if (!m_reasoning)
        m_reasoning.emplace();
    m_reasoning->append(text);
    emit reasoningChanged();
    if (!text.isEmpty())
        emit reasoningAppended(text.toString());
}

void AgentPaneState::setLiveThinkingCollapsed(bool collapsed)
{
    assign(this, m_liveThinkingCollapsed, collapsed, &AgentPaneState::liveThinkingCollapsedChanged);
}

void AgentPaneState::setExpandedThoughts(const QSet<QString> &keys)
{
    assign(this, m_expandedThoughts, keys, &AgentPaneState::expandedThoughtsChanged);
}
