#include "core/service/SharedNetwork.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include "core/base/InputLimits.h"
#include "core/service/NetworkManagerSlot.h"

namespace {

NetworkManagerSlot &slot()
{
    static NetworkManagerSlot slot;
    return slot;
}

std::chrono::milliseconds &configuredTimeout()
{
    static std::chrono::milliseconds timeout = SharedNetwork::defaultTransferTimeout;
    return timeout;
}

qint64 &configuredResponseLimit()
{
    static qint64 limit = InputLimits::serviceResponseBytes;
    return limit;
}

} // namespace

namespace SharedNetwork {

QNetworkAccessManager *manager()
{
    return slot().manager();
}

void setManager(QNetworkAccessManager *manager)
{
    slot().setManager(manager);
}

void abortAll()
{
    // A call that resumes from an ended request may start its next one (restoring the account
    // asks for the models next), so this goes on until none is left, within reason.
    for (int round = 0; round < 16; ++round) {
        QList<QPointer<QNetworkReply>> running;
        for (QNetworkReply *reply : manager()->findChildren<QNetworkReply *>()) {
            if (reply->isRunning())
                running.append(reply);
        }
        if (running.isEmpty())
            return;
        // Guarded: ending one request may run code that ends or deletes another.
        for (const QPointer<QNetworkReply> &reply : std::as_const(running)) {
            if (reply && reply->isRunning())
                reply->abort();
        }
    }
}

std::chrono::milliseconds transferTimeout()
{
    return configuredTimeout();
}

void setTransferTimeout(std::chrono::milliseconds timeout)
{
    configuredTimeout() = timeout;
}

qint64 responseLimit()
{
    return configuredResponseLimit();
}

void setResponseLimit(qint64 bytes)
{
    configuredResponseLimit() = bytes;
}

} // namespace SharedNetwork
