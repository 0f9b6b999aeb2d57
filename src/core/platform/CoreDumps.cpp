/*
 * Leaves dumps allowed when the allow variable is exactly "1"; otherwise clears the dumpable flag
 * through prctl.
 */
#include "core/platform/CoreDumps.h"

#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>

namespace CoreDumps {

bool forbidUnlessAllowed()
{
    const char *allow = std::getenv(allowVariable);
    if (allow && std::strcmp(allow, "1") == 0)
        return false;
    return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

} // namespace CoreDumps
