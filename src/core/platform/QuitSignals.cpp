/*
 * Signal handlers write each signal's number as one byte into a nonblocking pipe. A
 * QSocketNotifier on the read end runs readPipe on the owning thread, and readPipe emits received.
 * The destructor puts back the saved actions before closing both ends.
 */
#include "core/platform/QuitSignals.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler only: one descriptor, set before the handlers are installed.
volatile sig_atomic_t writeEnd = -1;
std::array<struct sigaction, handledSignals.size()> earlierActions{};

extern "C" void writeSignalNumber(int signalNumber)
{
    // write may change errno, and restoring it leaves the interrupted code's errno as it was.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    int ends[2];
    // If pipe2 fails, no handler is installed and m_readEnd stays -1.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = ends[0];
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);

    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], &action, &earlierActions[i]);
}

QuitSignals::~QuitSignals()
{
    // A failed pipe2 installed nothing, so there is nothing to restore or close.
    if (m_readEnd < 0)
        return;
    for (size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], &earlierActions[i], nullptr);
    ::close(writeEnd);
    writeEnd = -1;
    ::close(m_readEnd);
}

void QuitSignals::readPipe()
{
    unsigned char byte = 0;
    // Drains every pending byte. Once the nonblocking pipe is empty, read returns -1 and the loop
    // stops.
    while (::read(m_readEnd, &byte, 1) == 1)
        emit received(byte);
}
