/*
 * Stores and loads unsigned values as bit fields. The eight public functions forward to two
 * templates, one for writing and one for reading, in which the value's type fixes the unit size.
 * Each template turns the flags into a Layout, then moves whole bytes directly when the field is
 * exactly one aligned unit and otherwise leaves the bit work to writeField or readField. Nothing
 * is kept between calls, and the bounds of the block are not checked here.
 */
#include "Bit/Unit.h"

#include "Bit/Layout.h"

namespace Bit {

namespace {

// Shifting the value, rather than copying its memory, makes the result independent of the host's
// byte order. The 16-bit value 0x1234 is stored as 0x12, 0x34 in big-endian order and as 0x34,
// 0x12 otherwise.
template <class Value>
void storeWhole(std::uint8_t* at, Value value, bool bigEndian)
{
    for (std::uint32_t i = 0; i < sizeof(Value); ++i) {
        const std::uint32_t significance = bigEndian ? sizeof(Value) - 1 - i : i;
        at[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * significance));
    }
}

template <class Value>
Value loadWhole(const std::uint8_t* at, bool bigEndian)
{
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < sizeof(Value); ++i) {
        const std::uint32_t significance = bigEndian ? sizeof(Value) - 1 - i : i;
        // The byte is widened to 64 bits before the shift, which reaches 56 for a 64-bit value; a
        // promoted int could not be shifted that far.
        value |= std::uint64_t{at[i]} << (8 * significance);
    }
    return static_cast<Value>(value);
}

// A whole unit at a unit boundary of its layout: a plain store or load.
bool isWholeUnit(std::uint32_t position, std::uint32_t width, std::uint32_t unitBits, const Layout& layout)
{
    return width == unitBits && position % (8 * layout.unitBytes) == 0 && position % 8 == 0;
}

template <class Value>
void writeValue(std::uint8_t* base, std::uint32_t position, std::uint32_t width, Value value, unsigned flags)
{
    constexpr std::uint32_t unitBits = 8 * sizeof(Value);
    const Layout layout = Layout::fromFlags(flags, unitBits);
    if (isWholeUnit(position, width, unitBits, layout)) {
        storeWhole(base + position / 8, value, (flags & 2) != 0);
        return;
    }
    if (width <= unitBits) {
        writeField(base, position, width, value, layout);
        return;
    }
    // A 40-bit field with a 32-bit value becomes 32 bits at position and 8 zero bits at position +
    // 32.
    writeField(base, position, unitBits, value, layout);
    writeField(base, position + unitBits, width - unitBits, 0, layout);
}

template <class Value>
void readValue(Value& destination, const std::uint8_t* base, std::uint32_t position, std::uint32_t width,
              unsigned flags)
{
    constexpr std::uint32_t unitBits = 8 * sizeof(Value);
    destination = 0;
    // Clamping before the whole-unit test lets a 40-bit read into 16 bits still take the direct
    // load.
    if (width > unitBits)
        width = unitBits;
    const Layout layout = Layout::fromFlags(flags, unitBits);
    if (isWholeUnit(position, width, unitBits, layout)) {
        destination = loadWhole<Value>(base + position / 8, (flags & 2) != 0);
        return;
    }
    destination = static_cast<Value>(readField(base, position, width, layout));
}

} // namespace

void writeUnit8(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint8_t value,
                unsigned flags)
{
    writeValue(base, position, width, value, flags);
}

void writeUnit16(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint16_t value,
                 unsigned flags)
{
    writeValue(base, position, width, value, flags);
}

void writeUnit32(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint32_t value,
                 unsigned flags)
{
    writeValue(base, position, width, value, flags);
}

void writeUnit64(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint64_t value,
                 unsigned flags)
{
    writeValue(base, position, width, value, flags);
}

void readUnit8(std::uint8_t& destination, const std::uint8_t* base, std::uint32_t position,
               std::uint32_t width, unsigned flags)
{
    readValue(destination, base, position, width, flags);
}

void readUnit16(std::uint16_t& destination, const std::uint8_t* base, std::uint32_t position,
                std::uint32_t width, unsigned flags)
{
    readValue(destination, base, position, width, flags);
}

void readUnit32(std::uint32_t& destination, const std::uint8_t* base, std::uint32_t position,
                std::uint32_t width, unsigned flags)
{
    readValue(destination, base, position, width, flags);
}

void readUnit64(std::uint64_t& destination, const std::uint8_t* base, std::uint32_t position,
                std::uint32_t width, unsigned flags)
{
    readValue(destination, base, position, width, flags);
}

void swapBytes64(std::uint64_t& value)
{
    // Byte i moves to place 7 - i, so 0x0102030405060708 becomes 0x0807060504030201.
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i)
        swapped |= ((value >> (8 * i)) & 0xFF) << (8 * (7 - i));
    value = swapped;
}

} // namespace Bit
