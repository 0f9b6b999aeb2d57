#pragma once

#include "core/base/UserFacingError.h"

// A failure reported by version control: libgit2's own text behind "git <step>: ".
class GitError : public UserFacingError {
public:
    using UserFacingError::UserFacingError;
};
