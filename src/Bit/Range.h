#pragma once

// Fills, sign extension, copies and moves of bit ranges in raw memory. A bit
// position i names bit i % 8 of the byte at base + i / 8, the bit of value
// 1 << (i % 8) in the low-to-high order and of value 0x80 >> (i % 8) in the
// high-to-low order. The kernels trust their callers for every bound and
// allocate nothing; byte-aligned runs go through whole-byte fills and copies.

#include <cstdint>

namespace Bit {

// Sets (value != 0) or clears (value == 0) the bits position to
// position + count - 1, low-to-high order.
void fillRange(std::uint8_t* base, std::uint32_t position, std::uint32_t count, std::uint8_t value);

// When 0 < fieldWidth <= totalWidth: sets the bits position + fieldWidth to
// position + totalWidth - 1 to the value of the bit position + fieldWidth - 1,
// low-to-high order. Otherwise nothing.
void signExtend(std::uint8_t* base, std::uint32_t position, std::uint32_t totalWidth,
                std::uint32_t fieldWidth);

// Copies count bits between two blocks that do not overlap; nothing when count
// is 0 or either base is null. The run goes in groups of 8 bits counted from
// its start (the last may be shorter), and each group keeps its numeric value:
// its first position is its least significant bit in the low-to-high order and
// its most significant bit in the high-to-low order. With both orders the same
// every bit keeps its position in that order; byte-aligned whole bytes are
// copied unchanged whatever the orders.
// Only the source bytes that hold bits of the run are read and only the
// destination bits of the run change.
void copyRange(const std::uint8_t* source, std::uint32_t sourcePosition, std::uint8_t* destination,
               std::uint32_t destinationPosition, std::uint32_t count, bool sourceHighToLow,
               bool destinationHighToLow);

// Moves count bits inside one block, low-to-high order: afterwards the
// destination run holds what the source run held before, whatever the
// overlap. Nothing when count is 0, either base is null or the runs coincide.
// REQUIRES: both bases point into the same block.
void moveRange(std::uint8_t* source, std::uint32_t sourcePosition, std::uint8_t* destination,
               std::uint32_t destinationPosition, std::uint32_t count);

} // namespace Bit
