/*
 * Holds one agent chat tab's state and derives its title from the custom title, the generated
 * title and the message text. Every setter goes through assign, which compares before storing, so
 * a repeated value emits nothing. The derived title is cached in m_title: each input that can move
 * it calls refreshTitle, which emits titleChanged only when the recomputed string differs.
 * Whole-list and per-message stores of the transcript funnel into messagesStored, which emits
 * messagesChanged and refreshes the title on a real change, and runs the persistence hook either
 * way.
 */
#include "core/agent/AgentConversation.h"

#include <utility>

#include "core/base/Graphemes.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Only spaces and tabs: a title keeps any other white space, as the rule asks.
QStringView trimSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    // The second loop stops at begin, so a line of nothing but spaces and tabs becomes an empty
    // view and the two ends never cross.
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QStringView firstNonEmptyLine(QStringView text)
{
    // Returns the first part between newlines that is not empty; when the text is empty or only
    // newlines there is none, and the whole text comes back. For "\n\nFix it\nthanks" this gives
    // "Fix it".
    for (const QStringView line : text.tokenize(u'\n', Qt::SkipEmptyParts))
        return line;
    return text;
}

bool isPresent(const std::optional<QString> &text)
{
    // A title that is set but empty counts as absent, so an empty custom title falls back to the
    // next source.
    return text && !text->isEmpty();
}

// Assigns and reports whether anything changed, so each setter reads as one rule.
template<typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

QString AgentConversation::placeholderTitle()
{
    return u"New Agent"_qs;
}

AgentConversation::AgentConversation(QUuid id, std::optional<QString> customTitle,
                                     std::optional<QString> generatedTitle,
                                     QList<AgentMessage> messages, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_customTitle(std::move(customTitle))
    , m_generatedTitle(std::move(generatedTitle))
    , m_messages(std::move(messages))
{
    // Seeds the cached title so the first refreshTitle compares against the real title instead of
    // an empty string.
    m_title = title();
}

AgentConversation::AgentConversation(QObject *parent)
    : AgentConversation(QUuid::createUuid(), std::nullopt, std::nullopt, {}, parent)
{
}

void AgentConversation::setCustomTitle(const std::optional<QString> &title)
{
    if (assign(m_customTitle, title)) {
        emit customTitleChanged();
        refreshTitle();
    }
}

void AgentConversation::setGeneratedTitle(const std::optional<QString> &title)
{
    if (assign(m_generatedTitle, title)) {
        emit generatedTitleChanged();
        refreshTitle();
    }
}

void AgentConversation::setAwaitingGeneratedTitle(bool awaiting)
{
    if (assign(m_awaitingGeneratedTitle, awaiting)) {
        emit awaitingGeneratedTitleChanged();
        refreshTitle();
    }
}

void AgentConversation::setMessages(const QList<AgentMessage> &messages)
{
    const bool changed = assign(m_messages, messages);
    if (changed)
        emit messagesReset();
    // Runs even when the list was equal, so the hook sees every assignment of messages.
    messagesStored(changed);
}

void AgentConversation::setComposer(const QString &composer)
{
    if (assign(m_composer, composer))
        emit composerChanged();
}

void AgentConversation::setPendingAttachments(const QList<ChatAttachment> &attachments)
{
    if (assign(m_pendingAttachments, attachments))
        emit pendingAttachmentsChanged();
}

void AgentConversation::setLastUsage(const std::optional<AgentTurnUsage> &usage)
{
    if (assign(m_lastUsage, usage))
        emit lastUsageChanged();
}

void AgentConversation::setConversationLayout(const std::optional<QStringList> &layout)
{
    if (assign(m_conversationLayout, layout))
        emit conversationLayoutChanged();
}

void AgentConversation::setEditingMessageId(const std::optional<QUuid> &id)
{
    if (assign(m_editingMessageId, id))
        emit editingMessageIdChanged();
}

void AgentConversation::setDraftBeforeEditing(const QString &draft)
{
    if (assign(m_draftBeforeEditing, draft))
        emit draftBeforeEditingChanged();
}

void AgentConversation::setDraftAttachmentsBeforeEditing(const QList<ChatAttachment> &attachments)
{
    if (assign(m_draftAttachmentsBeforeEditing, attachments))
        emit draftAttachmentsBeforeEditingChanged();
}

void AgentConversation::setOnMessagesChanged(MessagesChangedHook hook)
{
    m_onMessagesChanged = std::move(hook);
}

void AgentConversation::appendMessage(const AgentMessage &message)
{
    m_messages.append(message);
    emit messageAppended(m_messages.size() - 1);
    messagesStored(true);
}

bool AgentConversation::updateMessage(qsizetype index,
                                      const std::function<void(AgentMessage &)> &edit)
{
    if (index < 0 || index >= m_messages.size())
        return false;
    // The edit runs on a copy so it can be compared with the stored message; an edit that leaves
    // it equal stores nothing and emits no per-message notice.
    AgentMessage edited = m_messages.at(index);
    edit(edited);
    const bool changed = edited != m_messages.at(index);
    if (changed) {
        m_messages[index] = std::move(edited);
        emit messageChanged(index);
    }
    // Reached for every valid index, changed or not, so the hook counts this as one assignment.
    messagesStored(changed);
    return true;
}

bool AgentConversation::appendToMessageText(qsizetype index, QStringView text)
{
    if (index < 0 || index >= m_messages.size())
        return false;
    // Empty text emits nothing and leaves the title alone, yet the hook below still runs.
    if (!text.isEmpty()) {
        AgentMessage &message = m_messages[index];
        message.text.append(text);
        emit messageTextAppended(index, text.toString());
        // Only a user message's text can move the title; a streamed reply never does.
        if (message.isUser())
            refreshTitle();
    }
    // Growing text is no change of the list: the list's notice stays quiet, the hook runs.
    if (m_onMessagesChanged)
        m_onMessagesChanged();
    return true;
}

bool AgentConversation::updateMessage(const QUuid &id,
                                      const std::function<void(AgentMessage &)> &edit)
{
    return updateMessage(indexOfMessage(id), edit);
}

qsizetype AgentConversation::indexOfMessage(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        if (m_messages.at(i).id == id)
            return i;
    }
    return -1;
}

bool AgentConversation::hasUserMessages() const
{
    for (const AgentMessage &message : m_messages) {
        if (message.isUser())
            return true;
    }
    return false;
}

QString AgentConversation::title() const
{
    if (isPresent(m_customTitle))
        return *m_customTitle;
    if (isPresent(m_generatedTitle))
        return *m_generatedTitle;
    // While a generated title is awaited, the placeholder is returned even if user messages exist.
    if (m_awaitingGeneratedTitle)
        return placeholderTitle();
    for (const AgentMessage &message : m_messages) {
        if (message.isUser())
            return titleFromMessage(message.text);
    }
    return placeholderTitle();
}

QString AgentConversation::titleFromMessage(QStringView text)
{
    const QStringView line = trimSpacesAndTabs(firstNonEmptyLine(text));
    const QStringView kept = Graphemes::left(line, maxMessageTitleLength);
    // Equal UTF-16 lengths mean Graphemes::left kept the whole line, so no ellipsis is added; a
    // 40-character first line keeps its first 28 characters plus "…".
    if (kept.size() == line.size())
        return line.toString();
    return kept.toString() + u'…';
}

void AgentConversation::refreshTitle()
{
    QString current = title();
    if (current == m_title)
        return;
    m_title = std::move(current);
    emit titleChanged();
}

void AgentConversation::messagesStored(bool changed)
{
    // Only a real change notifies and moves the title; the hook runs after, whether or not
    // anything changed.
    if (changed) {
        emit messagesChanged();
        refreshTitle();
    }
    if (m_onMessagesChanged)
        m_onMessagesChanged();
}
