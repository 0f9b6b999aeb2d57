#pragma once

#include "core/base/UserFacingError.h"

// A failure of a project's own files and rules: a manifest without a type, a file that cannot be
// read, written or trashed, a deliverable that cannot be shipped, a save already under way.
class ProjectError : public UserFacingError {
public:
    using UserFacingError::UserFacingError;
};
