#pragma once

// Strict number reading and plain number writing for legacy fields.
//
// A strict reading fails on a null or empty text, when no digit is read, when
// the value leaves the range of the conversion used, or when the character
// after the number is neither the end of the text nor white space (nothing
// after that one character is looked at: "12 x" gives 12, "12x" fails). A
// text is hexadecimal when, after white space and at most one sign, it starts
// with "0x" or "0X"; it is negative when its first character after white
// space is '-'. Base 0 reads hexadecimal after "0x", octal after a leading 0
// ("010" is 8, "08" fails) and decimal otherwise.
// out is written only when the reading succeeds.

#include <cstdint>

// Base 16, or base 0 with a hexadecimal text: a negative text fails and the
// text is read as unsigned 32 bits ("0xFFFFFFFF" gives -1). Otherwise it is
// read as signed 32 bits ("2147483648" fails).
bool parseInt32(const char* text, int base, std::int32_t& out);

// A negative text fails; the text is read as unsigned 32 bits.
bool parseUInt32(const char* text, int base, std::uint32_t& out);

// As parseInt32 with 64-bit readings.
bool parseInt64(const char* text, int base, std::int64_t& out);

// parseInt32 and parseUInt32 in base 0.
bool parseInt32Auto(const char* text, std::int32_t& out);
bool parseUInt32Auto(const char* text, std::uint32_t& out);

// Room for a number written by formatInt or formatUInt, its zero included.
inline constexpr int numberBufferSize = 64;

// Write value in decimal ("%d", "%u") into buffer, which holds
// numberBufferSize bytes, and return true; a null buffer returns false.
bool formatInt(std::int32_t value, char* buffer);
bool formatUInt(std::uint32_t value, char* buffer);
