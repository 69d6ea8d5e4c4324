#include "Bit/Layout.h"

#include <cassert>
#include <cstddef>

namespace Bit {

namespace {

// Shifts are defined here for every count: bits shifted past the end are gone.
std::uint64_t shiftRight(std::uint64_t value, std::uint32_t count)
{
    return count >= 64 ? 0 : value >> count;
}

std::uint64_t ones(std::uint32_t count)
{
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

std::uint64_t loadUnit(const std::uint8_t* at, const Layout& layout)
{
    if (layout.unitBytes == 1)
        return *at;
    std::uint64_t unit = 0;
    for (std::uint32_t i = 0; i < layout.unitBytes; ++i) {
        const std::uint32_t significance = layout.bigEndian ? layout.unitBytes - 1 - i : i;
        unit |= std::uint64_t{at[i]} << (8 * significance);
    }
    return unit;
}

void storeUnit(std::uint8_t* at, std::uint64_t unit, const Layout& layout)
{
    if (layout.unitBytes == 1) {
        *at = static_cast<std::uint8_t>(unit);
        return;
    }
    for (std::uint32_t i = 0; i < layout.unitBytes; ++i) {
        const std::uint32_t significance = layout.bigEndian ? layout.unitBytes - 1 - i : i;
        at[i] = static_cast<std::uint8_t>(unit >> (8 * significance));
    }
}

// One piece of a field: the positions [position, position + count) inside one
// unit, the value bits they carry and the unit bits they occupy.
struct Piece {
    std::uint32_t unit;      // unit index from the base
    std::uint32_t count;     // positions in this unit
    std::uint32_t valueBit;  // lowest value bit carried
    std::uint32_t unitBit;   // lowest unit bit occupied
};

Piece pieceAt(std::uint32_t at, std::uint32_t fieldStart, std::uint32_t fieldEnd, const Layout& layout)
{
    const std::uint32_t unitBits = 8 * layout.unitBytes;
    const std::uint32_t inUnit = at % unitBits;
    Piece piece{};
    piece.unit = at / unitBits;
    piece.count = unitBits - inUnit < fieldEnd - at ? unitBits - inUnit : fieldEnd - at;
    if (layout.highToLow) {
        piece.valueBit = fieldEnd - at - piece.count;
        piece.unitBit = unitBits - inUnit - piece.count;
    } else {
        piece.valueBit = at - fieldStart;
        piece.unitBit = inUnit;
    }
    return piece;
}

} // namespace

Layout Layout::fromFlags(unsigned flags, unsigned unitBits)
{
    const bool highToLow = (flags & 1) != 0;
    const bool bigEndian = (flags & 2) != 0;
    // Both orders the same way round are plain byte streams; so is every
    // one-byte unit.
    if (unitBits == 8 || highToLow == bigEndian)
        return Layout{1, highToLow, false};
    return Layout{unitBits / 8, highToLow, bigEndian};
}

void writeField(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint64_t value,
                Layout layout)
{
    const std::uint32_t end = position + width;
    for (std::uint32_t at = position; at < end;) {
        const Piece piece = pieceAt(at, position, end, layout);
        std::uint8_t* unitAt = base + std::size_t{piece.unit} * layout.unitBytes;
        const std::uint64_t mask = ones(piece.count) << piece.unitBit;
        const std::uint64_t bits = (shiftRight(value, piece.valueBit) & ones(piece.count)) << piece.unitBit;
        storeUnit(unitAt, (loadUnit(unitAt, layout) & ~mask) | bits, layout);
        at += piece.count;
    }
}

std::uint64_t readField(const std::uint8_t* base, std::uint32_t position, std::uint32_t width, Layout layout)
{
    assert(width <= 64);
    const std::uint32_t end = position + width;
    std::uint64_t value = 0;
    for (std::uint32_t at = position; at < end;) {
        const Piece piece = pieceAt(at, position, end, layout);
        const std::uint8_t* unitAt = base + std::size_t{piece.unit} * layout.unitBytes;
        const std::uint64_t bits = (loadUnit(unitAt, layout) >> piece.unitBit) & ones(piece.count);
        value |= bits << piece.valueBit;
        at += piece.count;
    }
    return value;
}

} // namespace Bit
