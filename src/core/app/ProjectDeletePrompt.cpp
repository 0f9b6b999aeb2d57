/*
 * Builds both confirmation strings from a CreatedProject's title, org and slug, without shortening
 * them.
 */
#include "core/app/ProjectDeletePrompt.h"

#include "core/service/CreatedProject.h"

QString ProjectDeletePrompt::title(const CreatedProject &project)
{
    return u"Delete “"_qs + project.title + u"”?"_qs;
}

QString ProjectDeletePrompt::message(const CreatedProject &project)
{
    return u"This deletes "_qs + project.org + u'/' + project.slug +
           u" from Slatebox, moves your local copy to the Trash, and closes its window."_qs;
}
