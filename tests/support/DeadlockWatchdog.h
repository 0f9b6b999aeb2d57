#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QByteArray>

// Ends the process with a failure naming `scenario` when the watchdog is still alive after
// `limit`. A deadlock on the test's own thread cannot be noticed from that thread, and failing
// fast with a name says more than hanging until CTest gives up.
class DeadlockWatchdog {
public:
    DeadlockWatchdog(const char *scenario, std::chrono::milliseconds limit);
    ~DeadlockWatchdog();
    DeadlockWatchdog(const DeadlockWatchdog &) = delete;
    DeadlockWatchdog &operator=(const DeadlockWatchdog &) = delete;

private:
    void watch(std::chrono::milliseconds limit);

    QByteArray m_scenario;
    std::mutex m_lock;
    std::condition_variable m_finished;
    bool m_done = false;
    std::thread m_thread;
};
