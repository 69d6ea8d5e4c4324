#pragma once

// Where the bits of a field lie in memory. Every layout of the bit buffers is a
// row of units of 1, 2, 4 or 8 bytes, each unit stored least or most
// significant byte first, whose positions are numbered from the unit's least
// significant bit (low-to-high) or from its most significant bit (high-to-low):
//
//   position j lies in unit j / B (B = the unit's bits) at unit bit
//   j % B (low-to-high) or B - 1 - j % B (high-to-low), unit bits counted
//   from the least significant.
//
// A field of width w at position p holds value bit k at position p + k
// (low-to-high) or p + w - 1 - k (high-to-low): its first position holds its
// least or its most significant bit. One-byte units are the two bit streams.
//
// These are the pieces the kernels are made of; they trust their callers for
// every bound and touch only the units that hold bits of the field.

#include <cstdint>

namespace Bit {

struct Layout {
    std::uint32_t unitBytes; // 1, 2, 4 or 8
    bool highToLow;          // positions count from each unit's most significant bit
    bool bigEndian;          // a unit's most significant byte is stored first

    // The layout that the flags of a typed access select for a value of
    // unitBits (8, 16, 32 or 64) bits: bit 0 high-to-low packing, bit 1
    // big-endian unit; other bits are ignored.
    static Layout fromFlags(unsigned flags, unsigned unitBits);
};

// Writes the low bits of value as a field of width bits at position; value bits
// above 63 are 0. Only the bits of the field change.
void writeField(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint64_t value,
                Layout layout);

// REQUIRES: width <= 64. The field's value, zero above width.
std::uint64_t readField(const std::uint8_t* base, std::uint32_t position, std::uint32_t width, Layout layout);

} // namespace Bit
