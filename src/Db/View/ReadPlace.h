#pragma once

// Reads whose place the layout fixes, as a program names them and as a
// record view keeps their places: the path of members, the element read,
// and how the bytes found there become the evaluator's slot.

#include "Variant/Atom.h"
#include "Variant/NumberCast.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace Db {

// A read the evaluator names: members by id from a frame down, each but the
// last one a member of the one before, and when indexed an element of the
// last one.
struct ReadPath {
    static constexpr std::size_t maxDepth = 8; // the deepest path of members read

    std::int32_t ids[maxDepth] = {}; // the members, the frame's own first
    std::uint8_t depth = 0;          // how many of ids
    bool indexed = false;            // the last member's element is read

    bool operator==(const ReadPath& other) const
    {
        if (depth != other.depth || indexed != other.indexed)
            return false;
        for (std::uint8_t k = 0; k < depth; ++k)
            if (ids[k] != other.ids[k])
                return false;
        return true;
    }
};

// A read a program makes of its record view, whose place the view keeps for
// it (ContextFrame::keptReadPlaces): the path, for an element the element by
// a constant index or by the index on the stack, and the operand type of the
// slot it gives (0 i, 1 u, 2 f).
struct PlacedRead {
    ReadPath path;
    std::uint32_t index = 0; // the element, when path.indexed and not stackIndex
    bool stackIndex = false; // the element by the index on the stack
    std::uint8_t type = 2;   // the slot's operand type

    // The reads the double steps take: a double's 64 bits as they lie.
    bool rawDouble() const { return type == 2 && !stackIndex; }

    bool operator==(const PlacedRead& other) const
    {
        return path == other.path && index == other.index && stackIndex == other.stackIndex && type == other.type;
    }
};

// The slot of operand type Type (0 i, 1 u, 2 f) for value, as a Lang::Atom
// of its kind gives it (getInt64, getUint64, getDouble).
template <std::uint8_t Type, class T>
std::uint64_t slotAs(T value)
{
    if constexpr (Type == 0)
        return static_cast<std::uint64_t>(Lang::castNumber<std::int64_t>(value));
    else if constexpr (Type == 1)
        return Lang::castNumber<std::uint64_t>(value);
    else
        return std::bit_cast<std::uint64_t>(Lang::castNumber<double>(value));
}

template <class T>
std::uint64_t slotAs(T value, std::uint8_t type)
{
    return type == 0 ? slotAs<0>(value) : type == 1 ? slotAs<1>(value) : slotAs<2>(value);
}

// The scalar kinds read from the bytes of their unit, in the order of their
// kinds, and the number each unit holds (a Bool's number is its byte).
#define IVDB_UNIT_KINDS(X)                                                                                     \
    X(Bool, std::uint8_t)                                                                                      \
    X(Int8, std::int8_t)                                                                                       \
    X(Int16, std::int16_t)                                                                                     \
    X(Int32, std::int32_t)                                                                                     \
    X(Int64, std::int64_t)                                                                                     \
    X(Uint8, std::uint8_t)                                                                                     \
    X(Uint16, std::uint16_t)                                                                                   \
    X(Uint32, std::uint32_t)                                                                                   \
    X(Uint64, std::uint64_t)                                                                                   \
    X(Char8, char)                                                                                             \
    X(Char16, char16_t)                                                                                        \
    X(Float, float)                                                                                            \
    X(Double, double)

// The list runs through the kinds from 0, so that a table indexed by
// conversionOf can be made from it.
constexpr bool unitKindsInOrder()
{
#define IVDB_UNIT_KIND(kind, T) Lang::Atom::kind,
    constexpr std::int32_t kinds[] = {IVDB_UNIT_KINDS(IVDB_UNIT_KIND)};
#undef IVDB_UNIT_KIND
    for (std::size_t k = 0; k < std::size(kinds); ++k)
        if (kinds[k] != static_cast<std::int32_t>(k))
            return false;
    return std::size(kinds) == Lang::Atom::Double + 1;
}
static_assert(unitKindsInOrder());

// The number of type T a unit's bits hold, low bits first.
template <class T>
T unitAs(std::uint64_t bits)
{
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(bits);
    else
        return static_cast<T>(bits);
}

// How a read's bytes become its slot: the kind of its unit (Bool to Double)
// and the slot's operand type; 0 for none.
constexpr std::uint8_t conversionOf(std::uint32_t kind, std::uint8_t type)
{
    return kind <= Lang::Atom::Double && type <= 2 ? static_cast<std::uint8_t>(1 + kind * 3 + type) : 0;
}

// The conversions of whole units, after none.
inline constexpr std::uint8_t unitConversions = conversionOf(Lang::Atom::Double, 2);

// How the bits of a field become its slot: a conversion of its unit
// (conversionOf) whose bits are read from a bit within a byte, fewer than
// the unit's, zero-extended to it or, for sign, sign-extended; 0 for none.
constexpr std::uint8_t fieldConversionOf(std::uint8_t conversion, bool sign)
{
    return conversion == 0 ? 0 : static_cast<std::uint8_t>(conversion + (sign ? 2 : 1) * unitConversions);
}

// The width bits (1 to 64) from bit shift (0 to 7) of bytes, low bits
// first, as the unit of a field holds them: zero above them, or for sign
// their top bit copied up. Reads only the bytes those bits lie in.
inline std::uint64_t fieldBits(const std::uint8_t* bytes, std::uint32_t shift, std::uint32_t width, bool sign)
{
    const std::uint32_t count = (shift + width + 7) / 8;
    std::uint64_t bits = 0;
    for (std::uint32_t k = 0; k < count && k < 8; ++k)
        bits |= std::uint64_t{bytes[k]} << (8 * k);
    bits >>= shift;
    if (count > 8)
        bits |= std::uint64_t{bytes[8]} << (64 - shift);
    if (width >= 64)
        return bits;
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    bits &= mask;
    if (sign && (bits >> (width - 1)) != 0)
        bits |= ~mask;
    return bits;
}

// Where a read lies in a frame's window, found once for the window.
struct ReadPlace {
    static constexpr std::uint32_t none = 0xFFFFFFFF;
    static constexpr std::uint8_t floatShift = 8; // the shift of a float a raw double reads, at bit 0

    std::uint32_t byte = none;   // the byte of its first bit, from the window's first byte; none for no place
    std::uint32_t count = 1;     // the elements that lie there, by the index on the stack; else 1
    std::uint32_t stride = 0;    // bytes from one element to the next
    std::uint8_t shift = 0;      // the first bit within the byte: 0 but for a raw double or a field; for
                                 // a float a raw double reads, floatShift more
    std::uint8_t conversion = 0; // how its unit's bytes become the slot
    std::uint8_t width = 0;      // the bits a field conversion reads from shift

    bool placed() const { return byte != none; }

    // A raw double's value: a double's, or a float's as a double. REQUIRES:
    // placed(), and first is the first byte (Bit::Buffer::data) of the window
    // the place was found in, which is as it was then.
    double read(const std::uint8_t* first) const
    {
        const std::uint8_t* const bytes = first + byte;
        if (shift != 0) [[unlikely]]
            return readAcross(bytes);
        std::uint64_t bits = 0;
        std::memcpy(&bits, bytes, sizeof bits);
        return std::bit_cast<double>(bits);
    }

private:
    // read of a double from a bit inside a byte, or of a float.
    double readAcross(const std::uint8_t* bytes) const
    {
        if (shift >= floatShift)
            return static_cast<double>(unitAs<float>(fieldBits(bytes, shift - floatShift, 32, false)));
        // The 64 bits from a bit inside a byte reach into a ninth byte,
        // which then lies inside the window.
        return std::bit_cast<double>(fieldBits(bytes, shift, 64, false));
    }
};

} // namespace Db
