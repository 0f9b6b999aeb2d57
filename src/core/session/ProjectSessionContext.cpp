// The session's forwards to its context, slash-command and fold helpers, so views call them by
// the names they know.
#include "core/session/ProjectSession.h"

#include "core/agent/ThoughtFolds.h"
#include "core/session/AgentContext.h"
#include "core/session/SkillCommandsMenu.h"

// Each call builds a new AgentContext over the session, so nothing is cached and each of the four
// queries recomputes from the current state.
QList<ContextSlice> ProjectSession::contextBreakdown() const
{
    return AgentContext(*this).contextBreakdown();
}

qint64 ProjectSession::contextTokensUsed() const
{
    return AgentContext(*this).contextTokensUsed();
}

std::optional<qint64> ProjectSession::contextWindowTokens() const
{
    return AgentContext(*this).contextWindowTokens();
}

double ProjectSession::contextUsage() const
{
    return AgentContext(*this).contextUsage();
}

QList<SkillCommand> ProjectSession::composerSlashSuggestions() const
{
    return SkillCommandsMenu(*this).composerSlashSuggestions();
}

// The helper is built for this call only and carries no state between completions.
void ProjectSession::completeSlashCommand(const QString &name)
{
    SkillCommandsMenu(*this).completeSlashCommand(name);
}

// ThoughtFolds computes the new fold set from the current one, and the pane receives the whole set
// back in a single write.
void ProjectSession::toggleThought(const QUuid &messageId, int index)
{
    m_agentPane->setExpandedThoughts(
        ThoughtFolds::toggledThought(m_agentPane->expandedThoughts(), messageId, index));
}

void ProjectSession::toggleLiveThinking()
{
    m_agentPane->setLiveThinkingCollapsed(
        ThoughtFolds::toggledLiveThinking(m_agentPane->liveThinkingCollapsed()));
}
