#pragma once

#include <QString>

#include "core/project/ProjectRef.h"

class ServerProcess;

// A project made on the test's reference service and cloned where the application keeps its
// clones, the way the welcome window does before it opens a project window. Needs the keychain
// to hold a token the service knows and SLATEBOX_API_BASE_URL pointing at it.
namespace ServiceProject {

// Creates `org`/`slug` (a series) and clones it; an invalid ref and a warning on failure.
ProjectRef createAndClone(const QString &org, const QString &slug);
// Renders one shot of `ref`'s deliverable s1e01 (its outline `shots`) on the service and waits
// until the render is done; false when it failed or took over 20 s.
bool renderShot(const ProjectRef &ref, const QString &shots, const QString &shotId);

} // namespace ServiceProject
