/*
 * Builds the sign-out menu title, preferring the display name over the slug. With no user the
 * title is "Sign Out…".
 */
#include "core/app/AccountMenuTitles.h"

#include "core/service/AccountUser.h"

namespace AccountMenuTitles {

QString signOutSuffix(const std::optional<AccountUser> &user)
{
    if (!user)
        return {};
    if (user->displayName)
        return u' ' + *user->displayName;
    return u' ' + user->slug;
}

QString signOutTitle(const std::optional<AccountUser> &user)
{
    return u"Sign Out"_qs + signOutSuffix(user) + u'\u2026';
}

} // namespace AccountMenuTitles
