#pragma once

#include "core/base/GitError.h"

// A push the remote refused because its branch moved on since this clone last saw it: another
// clone pushed first. Fetching and merging, then pushing again, can succeed where a retry alone
// cannot.
class PushRefusedError : public GitError {
public:
    using GitError::GitError;
};
