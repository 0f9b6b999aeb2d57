#pragma once

#include <cstddef>
#include <cstdint>

// The fuzzed readers, one entry point each, defined in Fuzz<Reader>.cpp so that a fuzzer links only
// its own reader. Both the libFuzzer executables and the corpus replay
// test call these, so a reproducer found by the fuzzer replays under plain CTest. Each takes any
// bytes (decoded as UTF-8, as the client reads project files), must not crash, and aborts when an
// invariant of the reader it drives does not hold. Each returns 0, as libFuzzer expects.
namespace FuzzTargets {

int showYaml(const uint8_t *data, size_t size);
int lockFile(const uint8_t *data, size_t size);
int shotsOutline(const uint8_t *data, size_t size);
int markdownText(const uint8_t *data, size_t size);
// The input is cut at its first NUL byte into base and current text, or in half without one.
int lineDiff(const uint8_t *data, size_t size);
// The first byte seeds where the rest, a streamed agent body, is cut into arriving pieces.
int agentChatLines(const uint8_t *data, size_t size);
// The first byte picks the record ('T' take, 'L' take lookup, 'S' ship, 'U' user, 'M' models,
// 'P' projects, 'O' orgs, 'D' dry run, 'A' app update, 'K' token usage, 'H' history commit; any
// other byte by its value); the rest is the service's answer.
int serviceRecords(const uint8_t *data, size_t size);
int savedChats(const uint8_t *data, size_t size);
// The input is a content address, read as UTF-8 and again as raw UTF-16.
int mediaCacheName(const uint8_t *data, size_t size);

} // namespace FuzzTargets
