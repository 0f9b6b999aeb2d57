/*
 * Builds the request body for rendering one shot from the session as it is now: the project's org
 * and slug, the deliverable's last path segment, the shot outline and id, the lock file and
 * manifest texts from the in-memory file index, and the ref lookups copied into maps.
 */
#include "core/session/ShotRenderBody.h"

#include <optional>

#include "core/base/ProjectLayout.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"

namespace {

// Copies the hash into a QMap, which iterates its keys in sorted order.
QMap<QString, QString> toMap(const QHash<QString, QString> &hash)
{
    QMap<QString, QString> map;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Looks the path up in the session's file index, not on disk; a path that is not indexed gives
// nothing, which keeps a missing file apart from an empty one.
std::optional<QString> fileText(const ProjectSession &project, QStringView path)
{
    const auto found = project.files().index().constFind(path.toString());
    if (found == project.files().index().cend())
        return std::nullopt;
    return found->contents;
}

} // namespace

namespace ShotRenderBody {

RenderBody make(const ProjectSession &project, const QString &deliverable, const QString &shots,
                const QString &shotId)
{
    RenderBody body;
    body.org = project.org();
    body.slug = project.slug();
    // Keeps only the last segment: "a/b/c" gives "c", and a name with no '/' passes through whole.
    body.deliverable = deliverable.section(u'/', -1);
    body.shots = shots;
    body.shotId = shotId;
    body.lock = fileText(project, ProjectLayout::lockFile);
    body.manifest = fileText(project, ProjectLayout::manifestFile);
    body.appearance = toMap(project.appearanceByRef());
    body.voice = toMap(project.voiceByRef());
    body.location = toMap(project.locationByRef());
    return body;
}

} // namespace ShotRenderBody
