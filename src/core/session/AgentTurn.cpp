/*
 * Runs one agent turn for a project window. sendComposer records the user's message, snapshots
 * history, files and layout into a Request, appends an empty assistant reply and starts run as an
 * owned task. run reads the recent diff history, streams the request and applies each event to
 * that reply, and endTurn then clears the busy state, saves the chat and autosaves the project.
 * m_handle, m_turnNumber, m_conversation and m_replyIndex are the shared state: a task checks them
 * after each await, so a stop, a newer turn or a closing window ends it quietly. Message editing
 * and title generation live here too, with replaceable clock, stream, title and history sources.
 */
#include "core/session/AgentTurn.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMode.h"
#include "core/agent/HistoryPayload.h"
#include "core/agent/ProjectSnapshot.h"
#include "core/base/AtomicFile.h"
#include "core/base/ProjectLayout.h"
#include "core/base/UserFacingError.h"
#include "core/platform/Trash.h"
#include "core/project/ProjectType.h"
#include "core/service/SlateboxAPI.h"
#include "core/service/TransportError.h"
#include "core/session/AgentPaneState.h"
#include "core/session/ClonePath.h"
#include "core/session/CloneWriter.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"
#include "core/session/TurnCheckpoints.h"
#include "core/tasks/OwnedTask.h"

// Everything the turn task needs from the moment of sending.
struct AgentTurn::Request {
    // Cut to HistoryBudget and taken before the empty assistant reply is appended, so it never
    // carries that reply.
    QList<AgentChatBody::Message> history;
    QString model;
    QString mode;
    QList<AgentChatBody::File> files;
    std::optional<QString> activeFile;
    QStringList layout;
    // Also stored in m_handle; stopping either one stops this turn's transfer.
    AgentChatHandle handle;
    // The value m_turnNumber had at sending; run compares the two after its history read to tell
    // whether a newer turn has started.
    quint64 turnNumber = 0;
};

// Parented to the session so it goes with it; the files and pane references must outlive it.
AgentTurn::AgentTurn(ProjectSession &session, ProjectFiles &files, AgentPaneState &pane)
    : QObject(&session)
    , m_session(session)
    , m_files(files)
    , m_pane(pane)
{
}

AgentTurn::~AgentTurn()
{
    // The session destroys its turn before its own state, but a turn resumed by this stop must
    // not act on a closing window: `m_closing` ends it quietly.
    m_closing = true;
    if (m_handle)
        m_handle->stop();
}

void AgentTurn::sendComposer()
{
    AgentConversation *conversation = m_pane.activeConversation();
    if (!conversation)
        return;
    const QString text = conversation->composer().trimmed();
    // A busy pane means a turn is running. Only one turn runs at a time, since m_handle,
    // m_conversation and m_replyIndex hold one turn each.
    if (text.isEmpty() || m_pane.agentBusy())
        return;

    // Sending while editing replaces the edited message and everything after it. For example,
    // editing the message at index 3 of 6 keeps indexes 0 to 2, and the saved draft is dropped.
    if (const std::optional<QUuid> editing = conversation->editingMessageId()) {
        const qsizetype index = conversation->indexOfMessage(*editing);
        // An edited message that can no longer be found (index -1) leaves the history whole.
        if (index >= 0)
            conversation->setMessages(conversation->messages().first(index));
        conversation->setEditingMessageId(std::nullopt);
        conversation->setDraftBeforeEditing(QString());
        conversation->setDraftAttachmentsBeforeEditing({});
    }
    // Checked before the user message is appended, so only a conversation's first turn waits for a
    // generated title; endTurn clears the flag.
    if (!conversation->hasUserMessages())
        conversation->setAwaitingGeneratedTitle(true);

    const QList<ChatAttachment> attachments = conversation->pendingAttachments();
    conversation->appendMessage(AgentMessage::user(
        text, attachments.isEmpty() ? std::nullopt : std::make_optional(attachments)));
    conversation->setComposer(QString());
    conversation->setPendingAttachments({});
    // Saved at once, before the turn starts, so the user's message is on disk whatever the turn
    // does.
    m_session.persistChatNow();

    m_pane.setAgentBusy(true);
    m_pane.setBusyConversationId(conversation->id());
    m_pane.setAgentActivity(AgentNotes::PlanningActivity.toString());

    Request request;
    request.history = HistoryPayload::historyPayload(conversation->messages(), HistoryBudget);
    // Auto sends the literal model name "auto" instead of the chosen model id.
    request.model = m_pane.agentAuto() ? u"auto"_qs : m_pane.agentModelId();
    request.mode = AgentModes::rawValue(m_pane.agentMode());
    request.files = ProjectSnapshot::projectSnapshot(m_files.index());
    rememberSnapshot(request.files);
    request.activeFile = m_session.activeTab();
    request.layout = ProjectSnapshot::layoutSnapshot(*conversation, m_files.index());

    conversation->appendMessage(AgentMessage::assistant());
    m_conversation = conversation;
    // Every streamed event writes through this index, which stays right only while no earlier
    // message is removed.
    m_replyIndex = conversation->messages().size() - 1;
    // Each turn starts outside a thinking phase.
    m_thinkingStart.reset();
    m_session.turnCheckpoints().beginTurn(conversation->messages().last().id);
    m_handle = request.handle;
    // Stays false until run has read the diff history. Until then stopAgent ends the turn itself,
    // because no stream exists yet to report the stop.
    m_streaming = false;
    // For example, if turn 1 is stopped during its history read and turn 2 is sent, m_turnNumber
    // is 2 and turn 1's task, holding 1, returns without acting.
    request.turnNumber = ++m_turnNumber;

    // turnFailed receives whatever escapes run.
    OwnedTask::start(this, run(std::move(request)), &AgentTurn::turnFailed);
}

void AgentTurn::turnFailed(std::exception_ptr error)
{
    // The turn's own failures end it with a note; what escaped it anyway must not leave the
    // pane busy for good, so a turn still open ends the same way.
    if (!m_handle || m_closing)
        return;
    AgentNotes::TurnEnd end;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        end.error = UserFacingError::describe(failure);
    } catch (...) {
        end.error = u"unknown error"_qs;
    }
    closeThinkingPhase();
    endTurn(end);
}

void AgentTurn::stopAgent()
{
    if (!m_handle)
        return;
    // Copies of the handle share the one transfer.
    AgentChatHandle(*m_handle).stop();
    // Reading a long history can take a while, and a stop the user does not see at once gets
    // pressed again; the task notices it is no longer the running turn when the read is done.
    if (!m_streaming) {
        // When run's history read finishes, it finds m_handle reset and returns.
        AgentNotes::TurnEnd end;
        end.stopped = true;
        closeThinkingPhase();
        endTurn(end);
    }
}

QCoro::Task<void> AgentTurn::run(Request request)
{
    QPointer<AgentTurn> self(this);
    std::optional<QList<DiffCommit>> diffHistory =
        co_await m_diffHistory.recentDiffHistory(m_session.localURL());
    // After the await the object may be gone, the window closing, the turn stopped (handle reset)
    // or replaced by a newer send; any of these ends the task without touching the pane or the
    // conversation.
    if (!self || m_closing || !m_handle || m_turnNumber != request.turnNumber)
        co_return;

    AgentChatBody body;
    body.model = request.model;
    body.mode = request.mode;
    body.messages = std::move(request.history);
    body.context.title = m_session.title();
    body.context.type = ProjectTypes::rawValue(m_session.type());
    body.context.org = m_session.org();
    body.context.slug = m_session.slug();
    body.context.files = std::move(request.files);
    body.context.activeFile = request.activeFile;
    body.context.diffHistory = std::move(diffHistory);
    body.context.projectLayout = std::move(request.layout);

    AgentNotes::TurnEnd end;
    // From here stopAgent only stops the handle and leaves ending the turn to this task.
    m_streaming = true;
    // A stop before the transfer began (while the history was read) still ends as a stop.
    if (request.handle.isStopped()) {
        end.stopped = true;
    } else {
        try {
            // A replaced source swaps out the real service call; the stream gets a copy of this
            // turn's handle.
            const StreamSource source =
                m_streamSource ? m_streamSource : [](AgentChatBody b, AgentChatHandle h) {
                    return SlateboxAPI::current().agentChat(std::move(b), std::move(h));
                };
            QCoro::AsyncGenerator<AgentChatEvent> stream = source(std::move(body), request.handle);
            auto it = co_await stream.begin();
            // Events are applied in arrival order, and the loop also ends if the object is
            // destroyed or the window starts closing mid-stream.
            while (self && !m_closing && it != stream.end()) {
                apply(*it);
                co_await ++it;
            }
        } catch (const TransportError &error) {
            // A cancellation from stopping the handle counts as a stop and still carries Qt's
            // message as the error text.
            end.stopped = error.isCancellation();
            end.error = error.message();
        } catch (const std::exception &error) {
            end.error = UserFacingError::describe(error);
        }
    }

    if (!self || m_closing)
        co_return;
    // A stream that ended normally after a stop still counts as stopped.
    end.stopped = end.stopped || request.handle.isStopped();
    closeThinkingPhase();
    endTurn(end);
}

void AgentTurn::apply(const AgentChatEvent &event)
{
    // endTurn nulls m_conversation, so events arriving after the end are dropped.
    if (!m_conversation)
        return;
    using Kind = AgentChatEvent::Kind;
    switch (event.kind) {
    case Kind::Delta:
        appendDelta(event.text);
        break;
    case Kind::Reasoning:
        appendReasoning(event.text);
        break;
    case Kind::Status:
        // A status ends any thinking phase, so its reasoning is filed before the activity changes.
        closeThinkingPhase();
        m_pane.setAgentActivity(AgentNotes::toolActivity(event.name));
        break;
    case Kind::Tool:
        closeThinkingPhase();
        appendNoteToReply(AgentNotes::toolNote(event.name, event.detail));
        // toolCalls is created on first use, so a reply without tools keeps it absent.
        m_conversation->updateMessage(m_replyIndex, [&event](AgentMessage &message) {
            if (!message.toolCalls)
                message.toolCalls = QList<AgentToolCall>();
            message.toolCalls->append(AgentToolCall{event.name, event.args, event.result});
        });
        // After a tool call the activity returns to planning until the next status or text.
        m_pane.setAgentActivity(AgentNotes::PlanningActivity.toString());
        break;
    case Kind::Edit:
        editFromAgent(event.path, event.contents);
        break;
    case Kind::Asset:
        assetFromAgent(event.path, event.dataBase64);
        break;
    case Kind::Delete:
        deleteFromAgent(event.path);
        break;
    case Kind::Usage:
        m_conversation->setLastUsage(event.usage);
        break;
    case Kind::Title:
        m_conversation->setGeneratedTitle(event.text);
        break;
    case Kind::Dropped:
        appendNoteToReply(AgentNotes::DroppedLineWarning.toString());
        break;
    }
}

void AgentTurn::appendDelta(const QString &text)
{
    // Ending thinking first puts the thought note in the reply before the text that follows it.
    closeThinkingPhase();
    m_conversation->appendToMessageText(m_replyIndex, text);
    // Once text flows, the activity line goes away.
    if (m_pane.agentActivity())
        m_pane.setAgentActivity(std::nullopt);
}

void AgentTurn::appendReasoning(const QString &text)
{
    // The first piece of a phase records its start time and unfolds the live reasoning.
    if (!m_thinkingStart) {
        m_thinkingStart = now();
        m_pane.setLiveThinkingCollapsed(false);
    }
    // Every piece of a long reasoning comes here: the activity is built only when it changes.
    const std::optional<QString> &activity = m_pane.agentActivity();
    if (!activity || *activity != AgentNotes::ThinkingActivity)
        m_pane.setAgentActivity(AgentNotes::ThinkingActivity.toString());
    m_pane.appendAgentReasoning(text);
}

void AgentTurn::closeThinkingPhase()
{
    // Outside a thinking phase this does nothing, so it can be called on every event and at turn
    // end.
    if (!m_thinkingStart)
        return;
    const auto start = *m_thinkingStart;
    m_thinkingStart.reset();
    // The live reasoning is taken and cleared even when the conversation is gone, so the pane
    // never keeps a finished phase.
    const QString reasoning = m_pane.agentReasoning().value_or(QString());
    m_pane.setAgentReasoning(std::nullopt);
    m_pane.setLiveThinkingCollapsed(false);
    if (!m_conversation)
        return;
    // Built from the phase's start and the current time from now(), which a test clock can
    // replace.
    const QString note = AgentNotes::thoughtNote(start, now());
    m_conversation->updateMessage(m_replyIndex, [&](AgentMessage &message) {
        // Each phase adds one entry to thoughts, in order, along with its note in the reply text.
        if (!message.thoughts)
            message.thoughts = QStringList();
        message.thoughts->append(reasoning);
        AgentNotes::appendNote(message.text, note);
    });
}

void AgentTurn::appendNoteToReply(const QString &note)
{
    // An index past the end of the messages drops the note rather than writing to another message.
    if (!m_conversation || m_replyIndex >= m_conversation->messages().size())
        return;
    // Appended in place, the way appendNote lays a note out, so a note costs no copy of the reply.
    const bool empty = m_conversation->messages().at(m_replyIndex).text.isEmpty();
    // For example, an empty reply becomes the note plus a newline, and a reply reading "Hi"
    // becomes "Hi", a newline, the note and a newline.
    m_conversation->appendToMessageText(m_replyIndex, empty ? QString(note + u'\n')
                                                            : QString(u'\n' + note + u'\n'));
}

void AgentTurn::refuse(const QString &path)
{
    appendNoteToReply(AgentNotes::outsidePathNote(path));
}

void AgentTurn::endTurn(const AgentNotes::TurnEnd &end)
{
    // Kept locally because m_conversation is cleared below while the end mark and the title flag
    // still need it.
    AgentConversation *conversation = m_conversation;
    if (conversation) {
        conversation->updateMessage(m_replyIndex, [&end](AgentMessage &message) {
            AgentNotes::markTurnEnd(message.text, end);
        });
    }
    m_pane.setAgentBusy(false);
    m_pane.setBusyConversationId(std::nullopt);
    m_pane.setAgentActivity(std::nullopt);
    m_pane.setAgentReasoning(std::nullopt);
    // Resetting the handle marks the turn as over for stopAgent, turnFailed and run's own checks.
    m_handle.reset();
    m_conversation = nullptr;
    m_replyIndex = -1;
    // Per-turn records are cleared so the next turn starts without them.
    m_agentKnown.clear();
    m_indexedAtSend.clear();
    m_session.turnCheckpoints().endTurn();
    if (conversation)
        conversation->setAwaitingGeneratedTitle(false);
    // Saved with the finished reply, and the project is saved too.
    m_session.persistChatNow();
    m_session.autosaveToDisk();
    // Emitted last, after all state is reset, so a listener can send another turn at once.
    emit turnEnded();
}

void AgentTurn::beginEditing(const QUuid &messageId)
{
    AgentConversation *conversation = m_pane.activeConversation();
    // Editing is refused while a turn runs, because sending an edit cuts the history under the
    // streaming reply.
    if (!conversation || m_pane.agentBusy())
        return;
    const qsizetype index = conversation->indexOfMessage(messageId);
    // Only user messages can be edited.
    if (index < 0 || !conversation->messages().at(index).isUser())
        return;
    const AgentMessage message = conversation->messages().at(index);
    // The draft is saved only when editing starts, so moving from one edited message to another
    // still restores the user's original draft.
    if (!conversation->editingMessageId()) {
        conversation->setDraftBeforeEditing(conversation->composer());
        conversation->setDraftAttachmentsBeforeEditing(conversation->pendingAttachments());
    }
    conversation->setEditingMessageId(messageId);
    conversation->setComposer(message.text);
    // A message without attachments clears the composer's pending ones.
    conversation->setPendingAttachments(message.attachments.value_or(QList<ChatAttachment>()));
}

void AgentTurn::cancelEditing()
{
    AgentConversation *conversation = m_pane.activeConversation();
    if (!conversation || !conversation->editingMessageId())
        return;
    conversation->setEditingMessageId(std::nullopt);
    // Restores the draft and attachments that were saved when editing began, then empties the
    // saved copies.
    conversation->setComposer(conversation->draftBeforeEditing());
    conversation->setPendingAttachments(conversation->draftAttachmentsBeforeEditing());
    conversation->setDraftBeforeEditing(QString());
    conversation->setDraftAttachmentsBeforeEditing({});
}

void AgentTurn::regenerateTitle(const QUuid &conversationId)
{
    const QList<AgentConversation *> &conversations = m_pane.conversations();
    const auto found =
        std::find_if(conversations.cbegin(), conversations.cend(),
                     [&](const AgentConversation *c) { return c->id() == conversationId; });
    // Without a user message there is nothing to build a title from.
    if (found == conversations.cend() || !(*found)->hasUserMessages())
        return;
    const QList<AgentMessage> &messages = (*found)->messages();
    const auto firstUser = std::find_if(messages.cbegin(), messages.cend(),
                                        [](const AgentMessage &m) { return m.isUser(); });
    QList<AgentChatBody::Message> wire;
    // Messages before the first user message are skipped and blank ones are left out, so the
    // request opens with the user.
    for (auto it = firstUser; it != messages.cend(); ++it) {
        if (it->text.trimmed().isEmpty())
            continue;
        AgentChatBody::Message message;
        message.role = AgentMessage::roleRawValue(it->role);
        message.content = it->text;
        wire.append(std::move(message));
    }
    // The conversation is held by QPointer, so a tab closed while the request runs gets no title.
    OwnedTask::start(this, requestTitle(QPointer<AgentConversation>(*found), std::move(wire)),
                     &AgentTurn::titleRequestFailed);
}

void AgentTurn::titleRequestFailed(std::exception_ptr)
{
    // A title is a nicety: the tab keeps the one it has, and whoever waits hears the end.
    emit titleRequestEnded();
}

QCoro::Task<void> AgentTurn::requestTitle(QPointer<AgentConversation> conversation,
                                          QList<AgentChatBody::Message> messages)
{
    QPointer<AgentTurn> self(this);
    std::optional<QString> title;
    try {
        const TitleSource source =
            m_titleSource ? m_titleSource : [](QList<AgentChatBody::Message> m) {
                return SlateboxAPI::current().agentTitle(std::move(m));
            };
        title = co_await source(std::move(messages));
    } catch (const std::exception &) {
        // Any failure leaves the title absent, and the tab keeps the title it has.
        title.reset();
    }
    if (!self || m_closing)
        co_return;
    // An empty title counts as none. A generated title clears any custom title the user set, so
    // the new one shows.
    if (conversation && title && !title->isEmpty()) {
        conversation->setCustomTitle(std::nullopt);
        conversation->setGeneratedTitle(title);
        // Saved on a schedule rather than at once, unlike the turn's own saves.
        m_session.scheduleChatPersist();
    }
    // Reached on every path except a closing window, so each request that finishes is announced.
    emit titleRequestEnded();
}

void AgentTurn::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void AgentTurn::setStreamSource(StreamSource source)
{
    m_streamSource = std::move(source);
}

void AgentTurn::setTitleSource(TitleSource source)
{
    m_titleSource = std::move(source);
}

void AgentTurn::setHistoryReaders(RecentDiffHistory::HeadReader readHead,
                                  RecentDiffHistory::LogReader readLog)
{
    // Takes effect on the next history read that run makes.
    m_diffHistory = RecentDiffHistory(std::move(readHead), std::move(readLog));
}

std::chrono::steady_clock::time_point AgentTurn::now() const
{
    // Thinking times are read here, so a clock set through setClock controls them.
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}
