#pragma once

// The orderings of index keys. An index chooses one by the comparison value
// of its row and hands it to its B+tree; every one is a strict ordering of
// keys of n bytes, and two keys are equal when neither orders before the
// other.

#include <cstdint>

namespace Db {

// True when the key at a orders before the key at b; both are n bytes. No
// comparison reads past n bytes.
using KeyComparator = bool (*)(const unsigned char* a, const unsigned char* b, std::uint32_t n);

// The comparison of a ComparisonType value:
//   0      narrow texts, bytewise up to n bytes or a zero byte;
//   1, 2   unsigned and signed little-endian integers of n bytes;
//   3-6    unsigned integers of 8, 16, 32 and 64 bits;
//   7-10   signed integers of 8, 16, 32 and 64 bits;
//   11     texts of 16-bit little-endian units, unsigned, up to n / 2 units
//          or a zero unit;
// every other value (-1 included) as 1. A fixed width above n compares as 1
// (3-6) or 2 (7-10) over the n bytes.
KeyComparator keyComparison(std::int32_t comparison) noexcept;

} // namespace Db
