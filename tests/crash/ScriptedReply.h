#pragma once

#include <QString>

#include <qcoro/qcoroasyncgenerator.h>

#include "core/service/AgentChatEvent.h"

// Stands in for the service in an agent turn: a short reply and one whole-file edit, delivered
// with the small pauses of a real stream so the turn runs through the event loop.
QCoro::AsyncGenerator<AgentChatEvent> scriptedReply(QString path, QString contents);
