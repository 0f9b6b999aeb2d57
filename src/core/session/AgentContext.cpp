/*
 * Answers the agent pane's questions about context size for one session by handing the session's
 * file index, active tab, contextFileCounts and the active conversation's messages and last usage
 * to ContextEstimate and ProjectSnapshot. It holds only a reference to the session, so it must not
 * outlive it. The breakdown and token count are passed on as callbacks over this same object
 * rather than as values, and contextUsage combines the tokens used with the window size.
 */
#include "core/session/AgentContext.h"

#include "core/agent/AgentConversation.h"
#include "core/agent/ContextEstimate.h"
#include "core/agent/ProjectSnapshot.h"
#include "core/session/ProjectSession.h"

namespace {

// The conversation list is never empty, but an emptied one must not crash the pane.
std::optional<AgentTurnUsage> lastUsage(const ProjectSession &session)
{
    // activeConversation already falls back to the first tab, so this is null only when there are
    // no tabs, and that reads as no usage.
    const AgentConversation *conversation = session.agentPane().activeConversation();
    return conversation ? conversation->lastUsage() : std::nullopt;
}

QList<AgentMessage> activeMessages(const ProjectSession &session)
{
    const AgentConversation *conversation = session.agentPane().activeConversation();
    return conversation ? conversation->messages() : QList<AgentMessage>();
}

} // namespace

AgentContext::AgentContext(const ProjectSession &session)
    : m_session(session)
{
}

QList<AgentChatBody::File> AgentContext::projectSnapshot() const
{
    return ProjectSnapshot::projectSnapshot(m_session.files().index());
}

QStringList AgentContext::layoutSnapshot(AgentConversation &conversation) const
{
    return ProjectSnapshot::layoutSnapshot(conversation, m_session.files().index());
}

QList<ContextSlice> AgentContext::estimatedBreakdown() const
{
    return ContextEstimate::estimatedBreakdown(m_session.files().index(), m_session.activeTab(),
                                               activeMessages(m_session),
                                               &m_session.contextFileCounts());
}

QList<ContextSlice> AgentContext::contextBreakdown() const
{
    // The estimate goes in as a callback that captures this object, so the session must still be
    // alive whenever ContextEstimate calls it.
    return ContextEstimate::contextBreakdown(lastUsage(m_session),
                                             [this] { return estimatedBreakdown(); });
}

qint64 AgentContext::contextTokensUsed() const
{
    // Built on contextBreakdown the same way, so a token count can reach the estimate through two
    // nested callbacks.
    return ContextEstimate::contextTokensUsed(lastUsage(m_session),
                                              [this] { return contextBreakdown(); });
}

std::optional<qint64> AgentContext::contextWindowTokens() const
{
    return ContextEstimate::contextWindowTokens(lastUsage(m_session),
                                                m_session.agentPane().agentAuto(),
                                                m_session.agentPane().agentModelId());
}

double AgentContext::contextUsage() const
{
    return ContextEstimate::contextUsage(contextTokensUsed(), contextWindowTokens());
}
