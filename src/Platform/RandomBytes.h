#pragma once

#include <cstddef>

namespace Platform {

// Fills size bytes at buffer from the host's cryptographic random source.
// Returns 0 on success, else the host error number (the buffer is then in an
// unspecified state).
int fillRandomBytes(void* buffer, std::size_t size) noexcept;

} // namespace Platform
