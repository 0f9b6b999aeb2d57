#include "core/git/GitSocketStream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <git2.h>
#include <git2/sys/stream.h>

#include "core/base/InputLimits.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a stalled remote ends the operation with, whether it never took the connection or went
// silent after it.
constexpr char stoppedAnswering[] = "The remote stopped answering";

std::atomic<int> connectTimeoutMs{InputLimits::gitConnectTimeoutMs};
std::atomic<int> readTimeoutMs{InputLimits::gitReadTimeoutMs};

struct SocketStream {
    git_stream parent; // first, so libgit2 can treat a SocketStream* as a git_stream*
    std::string host;
    std::string port;
    int socket = -1;
};

SocketStream *self(git_stream *stream)
{
    return reinterpret_cast<SocketStream *>(stream);
}

std::mutex overridesLock;
std::map<std::string, std::string> overrides; // host -> address to connect to instead

std::string addressFor(const std::string &host)
{
    const std::lock_guard lock(overridesLock);
    const auto found = overrides.find(host);
    return found == overrides.end() ? host : found->second;
}

int failWithErrno(const std::string &what)
{
    const std::string message = what + ": " + std::strerror(errno);
    git_error_set_str(GIT_ERROR_NET, message.c_str());
    return -1;
}

// poll() on one descriptor until it is ready or `deadline` passes, resumed after a signal: > 0
// ready, 0 timed out, < 0 failed (errno set).
int pollBefore(int fd, short events, Clock::time_point deadline)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = ::poll(&entry, 1, int(std::max<std::int64_t>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR) {
            return ready;
        }
    }
}

// Waits until `fd` is ready for `events` or `deadline` passes; false, with the library's error
// set, when it does not get ready in time or the wait itself fails.
bool waitUntilReady(int fd, short events, Clock::time_point deadline, const std::string &what)
{
    const int ready = pollBefore(fd, events, deadline);
    if (ready == 0) {
        git_error_set_str(GIT_ERROR_NET, stoppedAnswering);
    } else if (ready < 0) {
        failWithErrno(what);
    }
    return ready > 0;
}

Clock::time_point deadlineIn(const std::atomic<int> &timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds(timeoutMs.load());
}

// Connects `fd` without blocking past `deadline`; 0, or -1 with errno (ETIMEDOUT when the remote
// never took the connection) and the socket in blocking mode again either way.
int connectBefore(int fd, const addrinfo *address, Clock::time_point deadline)
{
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = ::connect(fd, address->ai_addr, address->ai_addrlen);
    if (result < 0 && errno == EINPROGRESS) {
        const int ready = pollBefore(fd, POLLOUT, deadline);
        int failure = 0;
        socklen_t length = sizeof failure;
        if (ready == 0) {
            failure = ETIMEDOUT;
        } else if (ready < 0) {
            failure = errno;
        } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) < 0) {
            failure = errno;
        }
        result = failure == 0 ? 0 : -1;
        errno = failure;
    }
    const int saved = errno;
    fcntl(fd, F_SETFL, flags);
    errno = saved;
    return result;
}

int connectStream(git_stream *stream)
{
    SocketStream *s = self(stream);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    const std::string destination = addressFor(s->host);
    const int resolved = getaddrinfo(destination.c_str(), s->port.c_str(), &hints, &addresses);
    if (resolved != 0) {
        const std::string message =
            "failed to resolve address for " + s->host + ": " + gai_strerror(resolved);
        git_error_set_str(GIT_ERROR_NET, message.c_str());
        return -1;
    }
    int lastErrno = 0;
    // One deadline for every address of the host, so a name with many addresses cannot multiply it.
    const Clock::time_point deadline = deadlineIn(connectTimeoutMs);
    for (addrinfo *address = addresses; address; address = address->ai_next) {
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            lastErrno = errno;
            continue;
        }
        if (connectBefore(fd, address, deadline) == 0) {
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            s->socket = fd;
            break;
        }
        lastErrno = errno;
        ::close(fd);
    }
    freeaddrinfo(addresses);
    if (s->socket < 0) {
        if (lastErrno == ETIMEDOUT) {
            git_error_set_str(GIT_ERROR_NET, stoppedAnswering);
            return -1;
        }
        errno = lastErrno;
        return failWithErrno("failed to connect to " + s->host);
    }
    return 0;
}

// Reads and writes wait at most the read timeout for the remote: libgit2 1.5 has no timeout of
// its own, and a remote that accepts and then says nothing would hold the thread for good.
ssize_t readStream(git_stream *stream, void *data, size_t length)
{
    const int fd = self(stream)->socket;
    if (!waitUntilReady(fd, POLLIN, deadlineIn(readTimeoutMs), "could not read from socket")) {
        return -1;
    }
    for (;;) {
        const ssize_t received = ::recv(fd, data, length, 0);
        if (received >= 0) {
            return received;
        }
        if (errno != EINTR) {
            failWithErrno("could not read from socket");
            return -1;
        }
    }
}

// Sends all of `data`, waiting for room at most the read timeout each time the socket is full
// (the library takes a short count as a failure).
ssize_t writeStream(git_stream *stream, const char *data, size_t length, int flags)
{
    const int fd = self(stream)->socket;
    size_t written = 0;
    while (written < length) {
        if (!waitUntilReady(fd, POLLOUT, deadlineIn(readTimeoutMs), "could not write to socket")) {
            return -1;
        }
        const ssize_t sent =
            ::send(fd, data + written, length - written, flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            written += size_t(sent);
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            failWithErrno("could not write to socket");
            return -1;
        }
    }
    return ssize_t(written);
}

int closeStream(git_stream *stream)
{
    SocketStream *s = self(stream);
    if (s->socket >= 0 && ::close(s->socket) < 0) {
        s->socket = -1;
        return failWithErrno("could not close socket");
    }
    s->socket = -1;
    return 0;
}

void freeStream(git_stream *stream)
{
    SocketStream *s = self(stream);
    if (s->socket >= 0) {
        ::close(s->socket);
    }
    delete s;
}

int newStream(git_stream **out, const char *host, const char *port)
{
    auto *s = new SocketStream{};
    s->parent.version = GIT_STREAM_VERSION;
    s->parent.connect = connectStream;
    s->parent.read = readStream;
    s->parent.write = writeStream;
    s->parent.close = closeStream;
    s->parent.free = freeStream;
    s->host = host ? host : "";
    s->port = port ? port : "";
    *out = &s->parent;
    return 0;
}

} // namespace

namespace GitSocketStream {

void install()
{
    git_stream_registration registration{};
    registration.version = GIT_STREAM_VERSION;
    registration.init = newStream;
    git_stream_register(GIT_STREAM_STANDARD, &registration);
}

void setAddressOverride(const std::string &host, const std::string &address)
{
    const std::lock_guard lock(overridesLock);
    if (address.empty()) {
        overrides.erase(host);
    } else {
        overrides[host] = address;
    }
}

void setTimeoutsForTesting(std::optional<std::chrono::milliseconds> connect,
                           std::optional<std::chrono::milliseconds> read)
{
    connectTimeoutMs = connect ? int(connect->count()) : InputLimits::gitConnectTimeoutMs;
    readTimeoutMs = read ? int(read->count()) : InputLimits::gitReadTimeoutMs;
}

} // namespace GitSocketStream
