#pragma once

#include <cstdint>

namespace Lang::Platform {

// A Unicode code point; signed, as the encoders test their limits on it.
using CodePoint = std::int32_t;

constexpr CodePoint maxCodePoint = 0x10FFFF;

// Every encoder calls this before writing, so that no encoding ever holds a
// value outside 0..0x10FFFF. Throws std::invalid_argument "code point exceeds
// valid UTF-32 range" for such a value.
void checkCodePoint(CodePoint codePoint);

} // namespace Lang::Platform
