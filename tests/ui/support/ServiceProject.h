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

} // namespace ServiceProject
