/*
 * Keeps the streaming network manager, the turn timeouts and the streamed line limit in
 * function-local statics, so each is built on first use and a setter replaces the value every
 * later getter in the process reads.
 */
#include "core/service/StreamingNetwork.h"

#include "core/base/InputLimits.h"
#include "core/service/NetworkManagerSlot.h"

namespace {

NetworkManagerSlot &slot()
{
    static NetworkManagerSlot slot;
    return slot;
}

StreamingNetwork::Timeouts &configured()
{
    static StreamingNetwork::Timeouts timeouts;
    return timeouts;
}

qint64 &configuredLineLimit()
{
    // Starts at the shared input limit; a replacement stays until set again.
    static qint64 limit = InputLimits::agentStreamLineBytes;
    return limit;
}

} // namespace

namespace StreamingNetwork {

QNetworkAccessManager *manager()
{
    return slot().manager();
}

void setManager(QNetworkAccessManager *manager)
{
    slot().setManager(manager);
}

Timeouts timeouts()
{
    return configured();
}

void setTimeouts(Timeouts timeouts)
{
    configured() = timeouts;
}

qint64 lineLimit()
{
    return configuredLineLimit();
}

void setLineLimit(qint64 bytes)
{
    configuredLineLimit() = bytes;
}

} // namespace StreamingNetwork
