/*
 * Yields three events in fixed order, a millisecond apart: a delta naming the path, the whole-file
 * edit of path to contents, and a closing delta.
 */
#include "ScriptedReply.h"

#include <chrono>

#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

QCoro::AsyncGenerator<AgentChatEvent> scriptedReply(QString path, QString contents)
{
    co_await QCoro::sleepFor(1ms);
    co_yield AgentChatEvent::delta(u"Rewriting "_qs + path);
    co_await QCoro::sleepFor(1ms);
    co_yield AgentChatEvent::edit(path, contents);
    co_await QCoro::sleepFor(1ms);
    co_yield AgentChatEvent::delta(u" — done."_qs);
}
