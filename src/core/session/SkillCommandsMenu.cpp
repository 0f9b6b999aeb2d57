/*
 * Serves the composer's slash-command menu from the session: skill commands found in the project's
 * file index, suggestions for what the active conversation's composer holds, and completing a
 * chosen name into that composer.
 */
#include "core/session/SkillCommandsMenu.h"

#include "core/agent/AgentConversation.h"
#include "core/agent/SkillCommands.h"
#include "core/session/ProjectSession.h"

SkillCommandsMenu::SkillCommandsMenu(const ProjectSession &session)
    : m_session(session)
{
}

QList<SkillCommand> SkillCommandsMenu::skillCommands() const
{
    return SkillCommands::skillCommands(m_session.files().index());
}

QList<SkillCommand> SkillCommandsMenu::composerSlashSuggestions() const
{
    const AgentConversation *conversation = m_session.agentPane().activeConversation();
    // No active conversation, no suggestions.
    if (!conversation)
        return {};
    // The commands are passed as a callable, so the index is scanned only if the suggestion code
    // calls it.
    return SkillCommands::slashSuggestions(conversation->composer(),
                                           [this] { return skillCommands(); });
}

void SkillCommandsMenu::completeSlashCommand(const QString &name)
{
    // Without an active conversation the choice is dropped.
    if (AgentConversation *conversation = m_session.agentPane().activeConversation())
        conversation->setComposer(SkillCommands::completion(name));
}
