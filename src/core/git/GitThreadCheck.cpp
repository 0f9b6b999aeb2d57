#include "core/git/GitThreadCheck.h"

#include <atomic>

#include <QCoreApplication>
#include <QThread>

namespace {

std::atomic<bool> enabled{false};
// Allowances held on the UI thread; only the UI thread changes or reads it meaningfully.
std::atomic<int> uiThreadAllowances{0};

bool isUiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

namespace GitThreadCheck {

void enable()
{
    enabled = true;
}

bool isEnabled()
{
    return enabled;
}

bool isAllowedHere()
{
    return !enabled || uiThreadAllowances > 0 || !isUiThread();
}

void assertAllowedHere()
{
#ifndef NDEBUG
    Q_ASSERT_X(isAllowedHere(), "git", "a git operation runs on the UI thread");
#endif
}

AllowOnUiThread::AllowOnUiThread()
{
    ++uiThreadAllowances;
}

AllowOnUiThread::~AllowOnUiThread()
{
    --uiThreadAllowances;
}

} // namespace GitThreadCheck
