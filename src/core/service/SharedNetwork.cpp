#include "core/service/SharedNetwork.h"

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

std::chrono::milliseconds transferTimeout()
{
    return configuredTimeout();
}

void setTransferTimeout(std::chrono::milliseconds timeout)
{
    configuredTimeout() = timeout;
}

} // namespace SharedNetwork
