#pragma once

#include <optional>

#include "core/service/SlateboxAPI.h"

// The service as the application hands it to the objects that call it, instead of each one
// reaching for the process-wide configuration. `api()` is read at each call: by default the
// configured origin with the device token that origin issued, so a sign-in, a sign-out or another
// origin is seen by the next call. The application object keeps the one instance; a test may
// hand in one fixed to a service of its own.
class ServiceClient {
public:
    // Follows the configuration (`SlateboxAPI::current()`).
    ServiceClient() = default;
    // Always `api`, whatever the configuration says.
    explicit ServiceClient(SlateboxAPI api);

    SlateboxAPI api() const;

private:
    std::optional<SlateboxAPI> m_fixed;
};
