#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/service/AccountUser.h"
#include "core/service/Namespace.h"

// The rules of the new-project sheet's form, apart from its widgets.
namespace NewProjectForm {

// The setting that remembers the organisation of the last project created.
inline constexpr char16_t orgSlugKey[] = u"orgSlug";

// The organisation picker's entry: "slug (Personal)" or "slug (Team)".
QString orgLabel(const Namespace &org);

// The organisation preselected: `storedOrgSlug` when it is among `orgs`, else the first of
// `orgs`, else the signed-in user's own, else "".
QString chooseOrg(const QList<Namespace> &orgs, const QString &storedOrgSlug,
                  const std::optional<AccountUser> &user);

// Whether Create may be pressed. Only an empty field blocks it: whitespace counts as content.
bool canCreate(const QString &title, const QString &org, const QString &slug, bool busy);

// Whether the slug counts as edited by hand once it reads `slug`: it stays so once it was, and
// becomes so when `slug` is not what the title gives.
bool slugEditedAfter(bool wasEdited, const QString &slug, const QString &title);

} // namespace NewProjectForm
