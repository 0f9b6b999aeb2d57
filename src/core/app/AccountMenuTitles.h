#pragma once

#include <optional>

#include <QString>

struct AccountUser;

namespace AccountMenuTitles {

// " " + displayName, else " " + slug; empty without a user.
QString signOutSuffix(const std::optional<AccountUser> &user);
// "Sign Out" + the suffix + "…".
QString signOutTitle(const std::optional<AccountUser> &user);

} // namespace AccountMenuTitles
