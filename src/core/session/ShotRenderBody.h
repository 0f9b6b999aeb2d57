#pragma once

#include <QString>

#include "core/service/RenderBody.h"

class ProjectSession;

namespace ShotRenderBody {

// What the service needs to render one shot of a deliverable as the session holds it now: the
// outline, the lock file and manifest as edited, and the looks, voices and places of the refs.
RenderBody make(const ProjectSession &project, const QString &deliverable, const QString &shots,
                const QString &shotId);

} // namespace ShotRenderBody
