#pragma once

// A crash must not write the device token, or the text of unsaved work, into a core file that
// any process of the user can read. The process is made non-dumpable at start-up, which also
// hides its memory and environment from other processes of the user (ptrace, /proc/<pid>/mem).
// Children such as git get their own setting back when they start a new program.
namespace CoreDumps {

// The variable that keeps core dumps for debugging: SLATEBOX_ALLOW_CORE_DUMPS=1.
inline constexpr const char *allowVariable = "SLATEBOX_ALLOW_CORE_DUMPS";

// Forbids core dumps unless the allow variable is set to 1. Returns whether they are forbidden.
bool forbidUnlessAllowed();

} // namespace CoreDumps
