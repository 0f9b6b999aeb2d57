/*
 * Builds the message list sent with a turn, keeping the tool calls and thoughts of assistant
 * messages only within a character budget. keptIndices walks from the newest message back and
 * picks the assistant messages whose heavy parts fit. historyPayload then converts each message
 * from the first user message on, telling payload whether that index was kept. Text and images are
 * sent for every converted message; only tool calls and thoughts are dropped.
 */
#include "core/agent/HistoryPayload.h"

#include <QSet>

#include "core/base/Graphemes.h"

namespace {

// Indices of the assistant messages that keep their heavy parts.
QSet<qsizetype> keptIndices(const QList<AgentMessage> &messages, qsizetype budget)
{
    QSet<qsizetype> kept;
    qsizetype used = 0;
    // The scan goes newest first, so the most recent messages take the budget.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const AgentMessage &message = messages.at(i);
        if (message.isUser())
            continue;
        const qsizetype weight = HistoryPayload::heavyWeight(message);
        // A message with nothing heavy spends no budget and does not stop the scan.
        if (weight == 0)
            continue;
        // This is a break, not a skip: with a budget of 100 and weights 60, 50 and 10 from newest
        // back, only the 60 is kept, and the 10 loses its parts too.
        if (used + weight > budget)
            break;
        used += weight;
        kept.insert(i);
    }
    return kept;
}

std::optional<QList<AgentChatBody::MessageImage>> images(const AgentMessage &message)
{
    // Absent and empty attachments both give nullopt, so no empty image list is sent.
    if (!message.attachments || message.attachments->isEmpty())
        return std::nullopt;
    QList<AgentChatBody::MessageImage> images;
    images.reserve(message.attachments->size());
    for (const ChatAttachment &attachment : *message.attachments)
        images.append(AgentChatBody::MessageImage{attachment.mediaType, attachment.dataBase64});
    return images;
}

std::optional<QList<AgentChatBody::MessageToolCall>> toolCalls(const AgentMessage &message)
{
    if (!message.toolCalls || message.toolCalls->isEmpty())
        return std::nullopt;
    QList<AgentChatBody::MessageToolCall> calls;
    calls.reserve(message.toolCalls->size());
    for (const AgentToolCall &call : *message.toolCalls)
        calls.append(AgentChatBody::MessageToolCall{call.name, call.args, call.result});
    return calls;
}

AgentChatBody::Message payload(const AgentMessage &message, bool keepHeavyParts)
{
    AgentChatBody::Message sent;
    sent.role = AgentMessage::roleRawValue(message.role);
    sent.content = message.text;
    sent.images = images(message);
    // Without a kept index, the message goes out with its text and images only.
    if (keepHeavyParts) {
        sent.toolCalls = toolCalls(message);
        if (message.thoughts && !message.thoughts->isEmpty())
            sent.thoughts = *message.thoughts;
    }
    return sent;
}

} // namespace

qsizetype HistoryPayload::heavyWeight(const AgentMessage &message)
{
    qsizetype weight = 0;
    // Weight counts user-perceived characters of the arguments and results of each call.
    if (message.toolCalls) {
        for (const AgentToolCall &call : *message.toolCalls)
            weight += Graphemes::count(call.args) + Graphemes::count(call.result);
    }
    if (message.thoughts) {
        for (const QString &thought : *message.thoughts)
            weight += Graphemes::count(thought);
    }
    return weight;
}

QList<AgentChatBody::Message> HistoryPayload::historyPayload(const QList<AgentMessage> &messages,
                                                             qsizetype budget)
{
    const QSet<qsizetype> kept = keptIndices(messages, budget);
    qsizetype first = 0;
    // Assistant messages before the first user message are never sent, even when kept; with no
    // user message at all, the list is empty.
    while (first < messages.size() && !messages.at(first).isUser())
        ++first;
    QList<AgentChatBody::Message> sent;
    sent.reserve(messages.size() - first);
    for (qsizetype i = first; i < messages.size(); ++i)
        sent.append(payload(messages.at(i), kept.contains(i)));
    return sent;
}
