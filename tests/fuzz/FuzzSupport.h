#pragma once

#include <cstddef>
#include <cstdint>

#include <QString>

// What every fuzz target needs besides its reader: the input as text, and a way to fail loudly.
namespace FuzzSupport {

// The bytes decoded as UTF-8, as the client reads project files (malformed sequences replaced).
QString decoded(const uint8_t *data, size_t size);

// An invariant broke: abort so libFuzzer keeps the input and the replay test fails.
void require(bool holds, const char *invariant);

} // namespace FuzzSupport
