#pragma once

// The stored "no id" of every signed id, written out here rather than taken
// from the library, so that a changed value there shows as a failing test.

#include <cstdint>

namespace Testing {

inline constexpr std::int32_t none = static_cast<std::int32_t>(0x80000000u);

} // namespace Testing
