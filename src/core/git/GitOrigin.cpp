/*
 * Looks up the repository's "origin" remote and fetches it with the device-token callbacks,
 * turning each negative library result into a GitError through GitLibrary::check.
 */
#include "core/git/GitOrigin.h"

#include <QString>

#include <git2.h>

#include "core/git/GitHandle.h"
#include "core/git/GitLibrary.h"
#include "core/git/GitRemoteCallbacks.h"

namespace GitOrigin {

void fetch(git_repository *repository)
{
    git_remote *raw = nullptr;
    GitLibrary::check(git_remote_lookup(&raw, repository, "origin"),
                      QStringLiteral("fetch (remote)"));
    const GitHandle<git_remote, git_remote_free> origin(raw);
    // The callbacks get the remote's own URL, so the token is offered only to that origin, and
    // they stay alive until the fetch returns.
    GitRemoteCallbacks callbacks(QString::fromUtf8(git_remote_url(origin.get())));
    git_fetch_options options;
    git_fetch_options_init(&options, GIT_FETCH_OPTIONS_VERSION);
    callbacks.install(options.callbacks);
    GitLibrary::check(git_remote_fetch(origin.get(), nullptr, &options, nullptr),
                      QStringLiteral("fetch origin"));
}

} // namespace GitOrigin
