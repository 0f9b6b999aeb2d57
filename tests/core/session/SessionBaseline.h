#pragma once

#include <optional>

#include <QString>

#include "core/git/GitThreadCheck.h"
#include "core/session/ProjectSession.h"

// The synchronous baseline of a session with a clone, read on the test's own thread: the one
// place these tests run git there on purpose, which a session otherwise forbids.
inline std::optional<QString> baselineNow(ProjectSession &session, const QString &path)
{
    const GitThreadCheck::AllowOnUiThread deliberately;
    return session.files().baseline(path);
}
