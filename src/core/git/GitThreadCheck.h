#pragma once

#include <QtGlobal>

// Git is slow (disk, network): it never runs on the UI thread. Once a window's session has
// enabled this check, every git operation asks `isAllowedHere()` on entry, and a debug build
// stops at the first one that runs on the UI thread. Release builds check nothing.
//
// Code that runs git on the UI thread on purpose (a test driving a repository directly)
// says so by holding an `AllowOnUiThread` for exactly that stretch.
namespace GitThreadCheck {

// Process-wide and for good: from now on git on the UI thread is a fault.
void enable();
bool isEnabled();

// False only on the UI thread, with the check enabled and no allowance held there.
bool isAllowedHere();
// Stops a debug build when git is about to run where it must not; nothing in Release.
void assertAllowedHere();

// While one lives, the UI thread may run git; only to be made on the UI thread.
class AllowOnUiThread {
public:
    AllowOnUiThread();
    ~AllowOnUiThread();
    Q_DISABLE_COPY_MOVE(AllowOnUiThread)
};

} // namespace GitThreadCheck
