/*
 * Free functions behind the new-project sheet: label the organisation picker, preselect an
 * organisation, gate Create, and track a hand-edited slug by comparing it with
 * ProjectSlug::slugify of the title.
 */
#include "core/app/NewProjectForm.h"

#include <algorithm>

#include "core/app/ProjectSlug.h"

QString NewProjectForm::orgLabel(const Namespace &org)
{
    return org.slug + u" ("_qs + (org.personal ? u"Personal"_qs : u"Team"_qs) + u')';
}

QString NewProjectForm::chooseOrg(const QList<Namespace> &orgs, const QString &storedOrgSlug,
                                  const std::optional<AccountUser> &user)
{
    const bool storedIsListed = std::any_of(orgs.cbegin(), orgs.cend(), [&](const Namespace &org) {
        return org.slug == storedOrgSlug;
    });
    // The stored slug wins only while it is still in orgs. A remembered slug that is no longer
    // listed falls through to the first listed one.
    if (storedIsListed)
        return storedOrgSlug;
    if (!orgs.isEmpty())
        return orgs.first().slug;
    if (user)
        return user->slug;
    return {};
}

bool NewProjectForm::canCreate(const QString &title, const QString &org, const QString &slug,
                               bool busy)
{
    return !busy && !title.isEmpty() && !org.isEmpty() && !slug.isEmpty();
}

bool NewProjectForm::slugEditedAfter(bool wasEdited, const QString &slug, const QString &title)
{
    return wasEdited || slug != ProjectSlug::slugify(title);
}
