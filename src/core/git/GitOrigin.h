#pragma once

struct git_repository;

// Fetching "origin", shared by the operations that need the remote's branches up to date.
namespace GitOrigin {

// Fetches origin's branches (and the tags they bring) with the device-token callbacks.
void fetch(git_repository *repository);

} // namespace GitOrigin
