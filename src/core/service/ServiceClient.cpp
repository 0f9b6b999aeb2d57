/*
 * A fixed API, when one was given, wins over the configuration read at each call.
 */
#include "core/service/ServiceClient.h"

#include <utility>

ServiceClient::ServiceClient(SlateboxAPI api)
    : m_fixed(std::move(api))
{
}

SlateboxAPI ServiceClient::api() const
{
    return m_fixed ? *m_fixed : SlateboxAPI::current();
}
