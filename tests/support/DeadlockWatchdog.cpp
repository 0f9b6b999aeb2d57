/*
 * Starts a thread on construction that waits up to the limit for the destructor to set m_done
 * under the lock and notify. If that wait times out first, qFatal ends the whole process, naming
 * the scenario.
 */
#include "support/DeadlockWatchdog.h"

#include <QtGlobal>

DeadlockWatchdog::DeadlockWatchdog(const char *scenario, std::chrono::milliseconds limit)
    : m_scenario(scenario)
    , m_thread([this, limit] { watch(limit); })
{
}

DeadlockWatchdog::~DeadlockWatchdog()
{
    {
        const std::lock_guard locker(m_lock);
        m_done = true;
    }
    m_finished.notify_one();
    m_thread.join();
}

void DeadlockWatchdog::watch(std::chrono::milliseconds limit)
{
    std::unique_lock locker(m_lock);
    if (!m_finished.wait_for(locker, limit, [this] { return m_done; })) {
        qFatal("%s: still running after %lld ms (deadlocked?)", m_scenario.constData(),
               static_cast<long long>(limit.count()));
    }
}
