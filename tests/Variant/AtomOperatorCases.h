#pragma once

// Operands and expected results for the operator table and conversion
// tests: atoms of every kind, their description, an exact comparison of two
// atoms (kind and every payload bit, or the text's units) and a runner for
// tables of (left, right, expected).

#include "Bit/Buffer.h"
#include "Variant/Atom.h"
#include "Variant/AtomOperators.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace AtomOperatorCases {

using Lang::Atom;
using Lang::AtomOperator;
using Lang::AtomOperators;

inline Atom boolAtom(bool value)
{
    Atom atom;
    atom.setBool(value);
    return atom;
}

// Char8, Char16 and Char32 atoms from their unit values.
inline Atom char8(unsigned char unit) { return Atom(static_cast<char>(unit)); }
inline Atom char16(char16_t unit) { return Atom(unit); }
inline Atom char32(std::int64_t unit) { return Atom(static_cast<Char32>(static_cast<std::int32_t>(unit))); }

inline Lang::StringUtf32 u32(std::u32string_view text)
{
    Lang::StringUtf32 units;
    for (char32_t unit : text)
        units.push_back(static_cast<Char32>(unit));
    return units;
}
inline Atom utf32(std::u32string_view text) { return Atom(u32(text)); }
inline Atom utf16(std::u16string_view text) { return Atom(Lang::StringUtf16(text)); }

// Text atoms that hold no text.
inline Atom nullString8() { return Atom(static_cast<const char*>(nullptr)); }
inline Atom nullUtf16() { return Atom(static_cast<const char16_t*>(nullptr)); }
inline Atom nullUtf32() { return Atom(static_cast<const Char32*>(nullptr)); }

inline Atom blobAtom()
{
    const std::uint8_t bytes[] = {0x01, 0x02};
    Atom atom;
    atom.setBlob(Bit::Buffer::fromBits(bytes, 16, 0));
    return atom;
}

// An atom with the given tag and payload bits, as an unpacked record or a
// table index outside the kinds would give it.
inline Atom rawAtom(std::int32_t tag, std::uint64_t payload)
{
    static_assert(sizeof(Atom) == 12);
    Atom atom;
    unsigned char bytes[sizeof(Atom)];
    std::memcpy(bytes, &tag, 4);
    std::memcpy(bytes + 4, &payload, 8);
    // Atom keeps its tag and payload in these 12 bytes (Variant/Atom.h); a
    // scalar or Empty atom owns nothing, so its bytes may be written whole.
    std::memcpy(static_cast<void*>(&atom), bytes, sizeof bytes);
    return atom;
}

template <class Unit>
std::string unitsOf(const Unit* text)
{
    if (!text)
        return "null";
    std::ostringstream out;
    out << "\"";
    for (; *text != Unit{}; ++text) {
        using Signed = std::conditional_t<std::is_enum_v<Unit>, std::int32_t, Unit>;
        const auto unit = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Signed>>(*text));
        if (unit >= 0x20 && unit < 0x7F)
            out << static_cast<char>(unit);
        else
            out << "\\x" << std::hex << unit << std::dec;
    }
    out << "\"";
    return out.str();
}

inline std::string describe(const Atom& atom)
{
    std::ostringstream out;
    out << "kind " << atom.kind() << " ";
    switch (atom.kind()) {
    case Atom::Empty: out << "Empty"; break;
    case Atom::String8: out << unitsOf(atom.string8()); break;
    case Atom::StringUtf16: out << unitsOf(atom.stringUtf16()); break;
    case Atom::StringUtf32: out << unitsOf(atom.stringUtf32()); break;
    case Atom::Blob: out << "blob"; break;
    default:
        if (atom.kind() == Atom::Float)
            out << atom.payloadAs<float>() << " ";
        else if (atom.kind() == Atom::Double)
            out << atom.payloadAs<double>() << " ";
        out << "payload 0x" << std::hex << atom.payloadAs<std::uint64_t>();
        break;
    }
    return out.str();
}

template <class Unit>
bool sameText(const Unit* a, const Unit* b)
{
    if (!a || !b)
        return a == b;
    return std::basic_string_view<Unit>(a) == std::basic_string_view<Unit>(b);
}

// Same kind and same value: every payload bit of a scalar (so NaN matches NaN
// and -0 does not match +0), the units of a text.
inline ::testing::AssertionResult sameAtom(const Atom& actual, const Atom& expected)
{
    bool same = actual.kind() == expected.kind();
    if (same) {
        switch (actual.kind()) {
        case Atom::Empty: break;
        case Atom::String8: same = sameText(actual.string8(), expected.string8()); break;
        case Atom::StringUtf16: same = sameText(actual.stringUtf16(), expected.stringUtf16()); break;
        case Atom::StringUtf32: same = sameText(actual.stringUtf32(), expected.stringUtf32()); break;
        case Atom::Blob: same = false; break;
        default: same = actual.payloadAs<std::uint64_t>() == expected.payloadAs<std::uint64_t>(); break;
        }
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe(actual) << ", expected " << describe(expected);
}

struct Case {
    Atom left;
    Atom right;
    Atom expected;
};

// Applies the operator to each case, and checks that the operands are left
// as they were.
inline void checkCases(const AtomOperator& op, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const Atom left = c.left;
        const Atom right = c.right;
        const Atom result = op(left, right);
        EXPECT_TRUE(sameAtom(result, c.expected))
            << op.name << "(" << describe(c.left) << ", " << describe(c.right) << ")";
        EXPECT_TRUE(sameAtom(left, c.left) || left.kind() == Atom::Blob);
        EXPECT_TRUE(sameAtom(right, c.right) || right.kind() == Atom::Blob);
    }
}

} // namespace AtomOperatorCases
