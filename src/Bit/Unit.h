#pragma once

// Writers and readers of one field of a storage unit of 8, 16, 32 or 64 bits
// (the type of the value passed) at any bit position of a block, with any
// width, in the layout the flags select (Bit/Layout.h):
//
//   flags 0  low-to-high stream: value bit k at position p + k, position j
//            being bit j % 8 of byte j / 8;
//   flags 3  high-to-low stream: the value's most significant bit first,
//            position j being bit 7 - j % 8 of byte j / 8;
//   flags 1  high-to-low in little-endian units of the value's size;
//   flags 2  low-to-high in big-endian units of the value's size.
//
// For 8-bit units flags 1 is the high-to-low and flags 2 the low-to-high
// stream. A whole unit at a unit boundary is the value stored least
// significant byte first, or most significant byte first under flag bit 1.
// Flag bit 2 (signed) and any higher bit are the callers' business and ignored.
//
// Widths above the unit: the value fills the field's first N positions (an
// N-bit field at the position) and the positions after it are written as 0;
// the readers read those first N positions.
//
// REQUIRES: every byte of the units that hold bits of the field lies inside
// the caller's block (one-byte units under flags 0 and 3 and for 8-bit values).
// Only the bits of the field change; readers read only the units holding them.

#include <cstdint>

namespace Bit {

void writeUnit8(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint8_t value,
                unsigned flags);
void writeUnit16(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint16_t value,
                 unsigned flags);
void writeUnit32(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint32_t value,
                 unsigned flags);
void writeUnit64(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint64_t value,
                 unsigned flags);

// Clear the destination, then read the field into it; the width is clamped to
// the unit. The result holds the field's value in its low bits, zeros above.
void readUnit8(std::uint8_t& destination, const std::uint8_t* base, std::uint32_t position,
               std::uint32_t width, unsigned flags);
void readUnit16(std::uint16_t& destination, const std::uint8_t* base, std::uint32_t position,
                std::uint32_t width, unsigned flags);
void readUnit32(std::uint32_t& destination, const std::uint8_t* base, std::uint32_t position,
                std::uint32_t width, unsigned flags);
void readUnit64(std::uint64_t& destination, const std::uint8_t* base, std::uint32_t position,
                std::uint32_t width, unsigned flags);

// Reverses the eight bytes of value.
void swapBytes64(std::uint64_t& value);

// The writer and reader of the value's own unit, for code generic over it.
inline void writeUnit(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint8_t value,
                      unsigned flags)
{
    writeUnit8(base, position, width, value, flags);
}
inline void writeUnit(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint16_t value,
                      unsigned flags)
{
    writeUnit16(base, position, width, value, flags);
}
inline void writeUnit(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint32_t value,
                      unsigned flags)
{
    writeUnit32(base, position, width, value, flags);
}
inline void writeUnit(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint64_t value,
                      unsigned flags)
{
    writeUnit64(base, position, width, value, flags);
}

inline void readUnit(std::uint8_t& destination, const std::uint8_t* base, std::uint32_t position,
                     std::uint32_t width, unsigned flags)
{
    readUnit8(destination, base, position, width, flags);
}
inline void readUnit(std::uint16_t& destination, const std::uint8_t* base, std::uint32_t position,
                     std::uint32_t width, unsigned flags)
{
    readUnit16(destination, base, position, width, flags);
}
inline void readUnit(std::uint32_t& destination, const std::uint8_t* base, std::uint32_t position,
                     std::uint32_t width, unsigned flags)
{
    readUnit32(destination, base, position, width, flags);
}
inline void readUnit(std::uint64_t& destination, const std::uint8_t* base, std::uint32_t position,
                     std::uint32_t width, unsigned flags)
{
    readUnit64(destination, base, position, width, flags);
}

} // namespace Bit
