#pragma once

// The bytes that a text of blank-separated byte tokens lists: the reading
// behind Bit::Buffer::fromText.

#include "Lang/NumberParser.h"
#include "Lang/Strings.h"

#include <cstdint>
#include <vector>

namespace Bit {

// Splits the zero-terminated text at every blank (an empty text has no
// token; consecutive blanks give empty tokens between them, a trailing blank
// an empty last token) and reads each token as one byte with the number
// parser: as binary digits (the token with "b" appended) when the first
// token is exactly 8 units long, else as hexadecimal digits ("0x" followed
// by the token). Byte i comes from token i, through byteOfReading.
// REQUIRES: text is not null.
template <typename Unit>
std::vector<std::uint8_t> readByteTokens(const Unit* text);

// The byte a token's reading stands for: the low 8 bits of an integer, or of
// a real truncated toward zero to 64 bits; 0xFF when nothing was read.
template <typename Unit>
std::uint8_t byteOfReading(const Lang::NumberReading<Unit>& reading) noexcept;

} // namespace Bit
