#pragma once

#include <chrono>
#include <optional>
#include <string>

// The plain TCP stream libgit2 runs HTTP (and, beneath its TLS layer, HTTPS) over. It is the
// library's own socket stream plus TCP_NODELAY: libgit2 writes a request body as many small
// pieces (chunk sizes, data, line ends), and with Nagle's algorithm each piece after the first
// waits for the server's delayed acknowledgement, about 40 ms per push or fetch request.
// It also bounds every wait for the remote (InputLimits::gitConnectTimeoutMs to connect,
// InputLimits::gitReadTimeoutMs for each read or write), so a remote that stops answering ends
// the clone, fetch or push with "The remote stopped answering" instead of holding its thread.
namespace GitSocketStream {

// Registers the stream for every later connection of the process. Called once, at start-up.
void install();

// Connections to `host` (as it appears in a remote's URL) go to `address` instead; an empty
// `address` removes the rule. Everything above the socket still sees `host`, so a test can stand
// a loopback listener in for another machine without leaving this one. Safe from any thread.
void setAddressOverride(const std::string &host, const std::string &address);

// Replaces the connect and read timeouts (InputLimits) so a test of a stalled remote ends in a
// moment; nullopt restores the figure it stands for. Safe from any thread.
void setTimeoutsForTesting(std::optional<std::chrono::milliseconds> connect,
                           std::optional<std::chrono::milliseconds> read);

} // namespace GitSocketStream
