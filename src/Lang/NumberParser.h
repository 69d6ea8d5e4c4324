#pragma once

// The one number parser behind every text-to-number read of the system. It
// knows no typed value: it tells what it read, and where it stopped.

#include "Lang/Strings.h"

#include <cstdint>

namespace Lang {

// The outcome of one parse of a text of Unit (char, char16_t or Char32).
template <typename Unit>
struct NumberReading {
    enum class Kind {
        Nothing, // no number could be read
        Integer, // a 64-bit integer, in integer
        Real,    // a double, in real
    };

    Kind kind = Kind::Nothing;
    std::int64_t integer = 0; // the value when kind is Integer
    double real = 0.0;        // the value when kind is Real
    const Unit* stop = nullptr; // one past the accepted units; null when not set

    // The reading as a signed 64-bit number: a real truncated toward zero
    // (out of range: -9223372036854775808); nothing: -9223372036854775808.
    std::int64_t toInt64() const noexcept;
    // The same 64 bits taken as unsigned; nothing: all bits set.
    std::uint64_t toUint64() const noexcept;
    // The reading as a double: an integer to the nearest double; nothing:
    // negative infinity.
    double toDouble() const noexcept;
};

// Parses [text, last) of zero-terminated text; a null last stands for the
// terminating zero.
// REQUIRES: last, when given, lies between text and its terminating zero.
// Gives, in this order of trial:
// - a null text: Integer 0, stop not set;
// - the whole text "true" or "false" in any letter case: Integer 1 or 0;
// - a text whose unit before last is "b" or "B": the base-2 reading (the
//   suffix counted as read) when it ends exactly at last;
// - the integer scan when it ends exactly at last;
// - otherwise the real reading when it is longer than the integer reading,
//   else the integer reading when it is longer than the base-2 reading,
//   else the base-2 reading;
// - Nothing, stop not set, when none of them read anything.
// The readers themselves read up to the terminating zero; last decides only
// the suffix test and the two exact-end acceptances.
template <typename Unit>
NumberReading<Unit> parseNumberText(const Unit* text, const Unit* last = nullptr);

// The narrow unsigned parser: parseNumberText(text).toUint64().
std::uint64_t parseNumber(const char* text);

} // namespace Lang
