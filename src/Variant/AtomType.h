#pragma once

// The C++ type each kind of atom stands for, and the way a value of that type
// is read from and stored into an atom. The per-kind tables are built from
// these types, so that a table cell knows its kinds at compile time.
//
//   Empty void         Int8  int8_t   Uint8  uint8_t   Char8  char      String8     Lang::String
//   Bool  bool         Int16 int16_t  Uint16 uint16_t  Char16 char16_t  StringUtf16 Lang::StringUtf16
//   Float float        Int32 int32_t  Uint32 uint32_t  Char32 Char32    StringUtf32 Lang::StringUtf32
//   Double double      Int64 int64_t  Uint64 uint64_t                   Blob        Bit::Buffer

#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"
#include "Lang/Strings.h"
#include "Variant/Atom.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Lang {

template <class T>
struct AtomType;

// The scalar kinds: the payload read as T, and the setter of the kind.
template <class T, Atom::Kind K, void (Atom::*Set)(T)>
struct ScalarAtomType {
    using Value = T;
    static constexpr Atom::Kind kind = K;
    static T read(const Atom& atom) noexcept { return atom.payloadAs<T>(); }
    static void store(Atom& atom, T value) { (atom.*Set)(value); }
};

template <>
struct AtomType<bool> {
    using Value = bool;
    static constexpr Atom::Kind kind = Atom::Bool;
    // A Bool unpacked from a record may hold any byte, and its number is that
    // byte; as a truth any nonzero byte is true.
    static std::uint8_t read(const Atom& atom) noexcept { return atom.payloadAs<std::uint8_t>(); }
    static void store(Atom& atom, bool value) { atom.setBool(value); }
};

template <> struct AtomType<std::int8_t> : ScalarAtomType<std::int8_t, Atom::Int8, &Atom::setInt8> {};
template <> struct AtomType<std::int16_t> : ScalarAtomType<std::int16_t, Atom::Int16, &Atom::setInt16> {};
template <> struct AtomType<std::int32_t> : ScalarAtomType<std::int32_t, Atom::Int32, &Atom::setInt32> {};
template <> struct AtomType<std::int64_t> : ScalarAtomType<std::int64_t, Atom::Int64, &Atom::setInt64> {};
template <> struct AtomType<std::uint8_t> : ScalarAtomType<std::uint8_t, Atom::Uint8, &Atom::setUint8> {};
template <> struct AtomType<std::uint16_t> : ScalarAtomType<std::uint16_t, Atom::Uint16, &Atom::setUint16> {};
template <> struct AtomType<std::uint32_t> : ScalarAtomType<std::uint32_t, Atom::Uint32, &Atom::setUint32> {};
template <> struct AtomType<std::uint64_t> : ScalarAtomType<std::uint64_t, Atom::Uint64, &Atom::setUint64> {};
template <> struct AtomType<char> : ScalarAtomType<char, Atom::Char8, &Atom::setChar8> {};
template <> struct AtomType<char16_t> : ScalarAtomType<char16_t, Atom::Char16, &Atom::setChar16> {};
template <> struct AtomType<::Char32> : ScalarAtomType<::Char32, Atom::Char32, &Atom::setChar32> {};
template <> struct AtomType<float> : ScalarAtomType<float, Atom::Float, &Atom::setFloat> {};
template <> struct AtomType<double> : ScalarAtomType<double, Atom::Double, &Atom::setDouble> {};

// The text kinds: the stored text (null for a null text) and its encoding.
template <class E, Atom::Kind K, const typename E::Unit* (Atom::*Get)() const noexcept,
          void (Atom::*Set)(const typename E::Unit*)>
struct TextAtomType {
    using Encoding = E;
    using Unit = typename E::Unit;
    using Text = std::basic_string<Unit>;
    static constexpr Atom::Kind kind = K;
    static const Unit* read(const Atom& atom) noexcept { return (atom.*Get)(); }
    // The text up to its first zero unit, as every text kind holds it.
    static void store(Atom& atom, const Text& text) { (atom.*Set)(text.c_str()); }
};

template <>
struct AtomType<Lang::String>
    : TextAtomType<Platform::Windows1252, Atom::String8, &Atom::string8, &Atom::setString8> {};
template <>
struct AtomType<Lang::StringUtf16>
    : TextAtomType<Platform::Utf16, Atom::StringUtf16, &Atom::stringUtf16, &Atom::setStringUtf16> {};
template <>
struct AtomType<Lang::StringUtf32>
    : TextAtomType<Platform::Utf32, Atom::StringUtf32, &Atom::stringUtf32, &Atom::setStringUtf32> {};

// The number a numeric type stands for in conversions and operators: Bool is
// an unsigned 8-bit number (its byte), Char8 a signed 8-bit number whatever
// the signedness of char, Char32 a signed 32-bit one; every other numeric
// type stands for itself.
template <class T>
struct NumberOfType {
    using Type = T;
};
template <>
struct NumberOfType<bool> {
    using Type = std::uint8_t;
};
template <>
struct NumberOfType<char> {
    using Type = std::int8_t;
};
template <>
struct NumberOfType<::Char32> {
    using Type = std::int32_t;
};
template <class T>
using NumberOf = typename NumberOfType<T>::Type;

template <class T>
inline constexpr bool isNumericAtomType = std::is_arithmetic_v<T> || std::is_same_v<T, ::Char32>;

template <class T>
inline constexpr bool isTextAtomType = std::is_same_v<T, Lang::String> || std::is_same_v<T, Lang::StringUtf16> ||
                                       std::is_same_v<T, Lang::StringUtf32>;

template <class T>
inline constexpr bool isCharacterAtomType =
    std::is_same_v<T, char> || std::is_same_v<T, char16_t> || std::is_same_v<T, ::Char32>;

// The type of each per-kind table index (kind + 1; index 0 is Empty).
template <std::size_t Index>
struct TypeAtIndex;
#define LANG_ATOM_INDEX_TYPE(Index, T) \
    template <>                        \
    struct TypeAtIndex<Index> {        \
        using Type = T;                \
    };
LANG_ATOM_INDEX_TYPE(0, void)
LANG_ATOM_INDEX_TYPE(1, bool)
LANG_ATOM_INDEX_TYPE(2, std::int8_t)
LANG_ATOM_INDEX_TYPE(3, std::int16_t)
LANG_ATOM_INDEX_TYPE(4, std::int32_t)
LANG_ATOM_INDEX_TYPE(5, std::int64_t)
LANG_ATOM_INDEX_TYPE(6, std::uint8_t)
LANG_ATOM_INDEX_TYPE(7, std::uint16_t)
LANG_ATOM_INDEX_TYPE(8, std::uint32_t)
LANG_ATOM_INDEX_TYPE(9, std::uint64_t)
LANG_ATOM_INDEX_TYPE(10, char)
LANG_ATOM_INDEX_TYPE(11, char16_t)
LANG_ATOM_INDEX_TYPE(12, float)
LANG_ATOM_INDEX_TYPE(13, double)
LANG_ATOM_INDEX_TYPE(14, Lang::String)
LANG_ATOM_INDEX_TYPE(15, Lang::StringUtf16)
LANG_ATOM_INDEX_TYPE(16, Bit::Buffer)
LANG_ATOM_INDEX_TYPE(17, ::Char32)
LANG_ATOM_INDEX_TYPE(18, Lang::StringUtf32)
#undef LANG_ATOM_INDEX_TYPE
template <std::size_t Index>
using TypeAt = typename TypeAtIndex<Index>::Type;

} // namespace Lang
