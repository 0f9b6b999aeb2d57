// The agent side of ProjectSession: the conversation tabs, and one-line forwards to the turn
// loop (AgentTurn) and to chat persistence (ChatStore).

#include "core/session/ProjectSession.h"

#include <algorithm>

#include "core/agent/AgentConversation.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/MergeConflicts.h"
#include "core/session/TurnCheckpoints.h"

namespace {

// A linear scan that gives the position of the first conversation with that id, or -1 when no tab
// has it.
qsizetype indexOf(const QList<AgentConversation *> &conversations, const QUuid &id)
{
    const auto found = std::find_if(
        conversations.cbegin(), conversations.cend(),
        [&id](const AgentConversation *conversation) { return conversation->id() == id; });
    return found == conversations.cend() ? -1 : found - conversations.cbegin();
}

// Spaces and tabs only: a newline in a typed name is kept as it is.
QString trimmedName(const QString &name)
{
    // Example: "  Scene 1\t" has begin 2 and end 9, so the result is "Scene 1".
    qsizetype begin = 0;
    qsizetype end = name.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(name.at(begin)))
        ++begin;
    while (end > begin && blank(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

} // namespace

// The helper is built on the first call and reused after that. It is bound to this session and its
// agent pane, so m_agentPane must already be set.
ChatStore &ProjectSession::chatStore()
{
    if (!m_chatStore)
        m_chatStore = new ChatStore(*this, *m_agentPane);
    return *m_chatStore;
}

// Built lazily like chatStore, but it also binds the file model, so m_files must be set before the
// first turn is sent or edited.
AgentTurn &ProjectSession::agentTurn()
{
    if (!m_agentTurn)
        m_agentTurn = new AgentTurn(*this, *m_files, *m_agentPane);
    return *m_agentTurn;
}

TurnCheckpoints &ProjectSession::turnCheckpoints()
{
    if (!m_checkpoints)
        m_checkpoints = new TurnCheckpoints(*this, *m_files);
    return *m_checkpoints;
}

MergeConflicts &ProjectSession::mergeConflicts()
{
    if (!m_conflicts)
        m_conflicts = new MergeConflicts(*this, *m_files);
    return *m_conflicts;
}

void ProjectSession::scheduleChatPersist()
{
    chatStore().scheduleChatPersist();
}

void ProjectSession::restoreChat()
{
    chatStore().restoreChat();
}

void ProjectSession::persistChatNow()
{
    chatStore().persistChatNow();
}

void ProjectSession::sendComposer()
{
    agentTurn().sendComposer();
}

void ProjectSession::stopAgent()
{
    agentTurn().stopAgent();
}

void ProjectSession::beginEditing(const QUuid &messageId)
{
    agentTurn().beginEditing(messageId);
}

void ProjectSession::cancelEditing()
{
    agentTurn().cancelEditing();
}

void ProjectSession::regenerateTitle(const QUuid &conversationId)
{
    agentTurn().regenerateTitle(conversationId);
}

// The chat store attaches to the conversation before it joins the tabs. The new tab goes at the
// end and becomes active.
AgentConversation *ProjectSession::newConversation()
{
    auto *conversation = new AgentConversation();
    chatStore().attach(*conversation);
    QList<AgentConversation *> tabs = m_agentPane->conversations();
    tabs.append(conversation);
    m_agentPane->setConversations(tabs);
    m_agentPane->setActiveConversationId(conversation->id());
    return conversation;
}

// The conversation that is running a turn cannot be closed, and an unknown id does nothing.
// Closing the last tab leaves a fresh attached conversation, so the pane always has at least one.
// Closing the active tab activates the last one: with A, B, C and B active, closing B leaves A, C
// with C active.
void ProjectSession::closeConversation(const QUuid &id)
{
    if (m_agentPane->agentBusy() && m_agentPane->busyConversationId() == id)
        return;
    const qsizetype index = indexOf(m_agentPane->conversations(), id);
    if (index < 0)
        return;
    QList<AgentConversation *> remaining = m_agentPane->conversations();
    remaining.removeAt(index);
    if (remaining.isEmpty()) {
        auto *fresh = new AgentConversation();
        chatStore().attach(*fresh);
        remaining.append(fresh);
    }
    m_agentPane->setConversations(remaining);
    if (m_agentPane->activeConversationId() == id)
        m_agentPane->setActiveConversationId(m_agentPane->conversations().last()->id());
    // Persistence runs after the pane holds the new list, so what it stores matches the tabs that
    // are still shown.
    chatStore().persistClosedConversations();
}

// Keeps the chosen tab and any running one. Example: with tabs A, B, C, A active and C busy,
// closing others than B leaves B, C. The active A is gone, so C becomes active first and then B,
// since B survived. An unknown id with nothing running leaves one fresh tab.
void ProjectSession::closeOtherConversations(const QUuid &id)
{
    QList<AgentConversation *> remaining;
    for (AgentConversation *conversation : m_agentPane->conversations()) {
        const bool running =
            m_agentPane->agentBusy() && m_agentPane->busyConversationId() == conversation->id();
        if (conversation->id() == id || running)
            remaining.append(conversation);
    }
    if (remaining.isEmpty()) {
        auto *fresh = new AgentConversation();
        chatStore().attach(*fresh);
        remaining.append(fresh);
    }
    m_agentPane->setConversations(remaining);
    if (indexOf(m_agentPane->conversations(), m_agentPane->activeConversationId()) < 0)
        m_agentPane->setActiveConversationId(m_agentPane->conversations().last()->id());
    chatStore().persistClosedConversations();
    if (indexOf(m_agentPane->conversations(), id) >= 0)
        m_agentPane->setActiveConversationId(id);
}

// Only a conversation that is running a turn survives. The active tab falls back to the last
// remaining tab only when it was removed.
void ProjectSession::closeAllConversations()
{
    QList<AgentConversation *> remaining;
    for (AgentConversation *conversation : m_agentPane->conversations()) {
        if (m_agentPane->agentBusy() && m_agentPane->busyConversationId() == conversation->id())
            remaining.append(conversation);
    }
    if (remaining.isEmpty()) {
        auto *fresh = new AgentConversation();
        chatStore().attach(*fresh);
        remaining.append(fresh);
    }
    m_agentPane->setConversations(remaining);
    if (indexOf(m_agentPane->conversations(), m_agentPane->activeConversationId()) < 0)
        m_agentPane->setActiveConversationId(m_agentPane->conversations().last()->id());
    chatStore().persistClosedConversations();
}

// takeAt runs before insert at the target's old index, so the moved tab lands after the target
// when it moves right and before it when it moves left. For A, B, C, moving A onto C gives B, C,
// A, and moving C onto A gives C, A, B.
void ProjectSession::moveConversation(const QUuid &id, const QUuid &target)
{
    if (id == target)
        return;
    const qsizetype from = indexOf(m_agentPane->conversations(), id);
    const qsizetype to = indexOf(m_agentPane->conversations(), target);
    if (from < 0 || to < 0)
        return;
    QList<AgentConversation *> reordered = m_agentPane->conversations();
    AgentConversation *moved = reordered.takeAt(from);
    reordered.insert(to, moved);
    m_agentPane->setConversations(reordered);
    scheduleChatPersist();
}

void ProjectSession::renameConversation(const QUuid &id, const QString &name)
{
    const qsizetype index = indexOf(m_agentPane->conversations(), id);
    if (index < 0)
        return;
    // A name that is empty or only spaces and tabs clears the custom title instead of storing a
    // blank one.
    const QString trimmed = trimmedName(name);
    m_agentPane->conversations().at(index)->setCustomTitle(
        trimmed.isEmpty() ? std::nullopt : std::make_optional(trimmed));
    scheduleChatPersist();
}
