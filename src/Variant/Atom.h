#pragma once

// Lang::Atom: the tagged value in which keys, field values, formula constants
// and option values travel between the parts of the system.

#include "Lang/Strings.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <type_traits>

namespace Bit {
class Buffer;
}

namespace Xtl {
template <class C>
class BasicOstream;
}

namespace Lang {

// Layout: a kind tag (signed 32-bit) followed by an 8-byte payload, 12 bytes
// in all. Scalars sit in the low bytes of the payload in memory order (Int64
// and Double fill it, low word first); the four owning kinds keep a pointer
// there instead:
//   String8      char*        heap copy of the text with its terminator, or null
//   StringUtf16  char16_t*    heap array of length + 1 units, or null
//   StringUtf32  Char32*      heap array of length + 1 units, or null
//   Blob         Bit::Buffer* heap view (counted storage, bit offset, length)
// Payload bytes the kind does not use are always 0, so a narrower value can be
// read through a wider word (a Bool read as 32 bits is still 0 or 1).
class Atom {
public:
    // The tags are fixed: every per-kind table is indexed by them.
    enum Kind : std::int32_t {
        Empty = -1,
        Bool = 0,
        Int8 = 1,
        Int16 = 2,
        Int32 = 3,
        Int64 = 4,
        Uint8 = 5,
        Uint16 = 6,
        Uint32 = 7,
        Uint64 = 8,
        Char8 = 9,
        Char16 = 10,
        Float = 11,
        Double = 12,
        String8 = 13,
        StringUtf16 = 14,
        Blob = 15,
        Char32 = 16,
        StringUtf32 = 17,
    };

    // Entries of a per-kind table: index 0 for Empty (and for any tag outside
    // 0 to 17), index k + 1 for kind k.
    static constexpr std::size_t TableSize = 19;
    static constexpr std::size_t tableIndex(std::int32_t kind) noexcept
    {
        auto k = static_cast<std::uint32_t>(kind);
        return k > StringUtf32 ? 0 : k + 1;
    }

    // One cell of the conversion matrix or of an operator table: builds into
    // result, which is Empty on entry, a new atom made from first and second,
    // both left unchanged.
    using Cell = void (*)(Atom& result, const Atom& first, const Atom& second);

    Atom() noexcept = default;
    // The 64-bit kinds inline: an evaluation makes one for its result.
    Atom(std::int8_t value) noexcept;
    Atom(std::int16_t value) noexcept;
    Atom(std::int32_t value) noexcept;
    Atom(std::int64_t value) noexcept : m_kind(Int64) { std::memcpy(m_payload, &value, sizeof value); }
    Atom(std::uint8_t value) noexcept;
    Atom(std::uint16_t value) noexcept;
    Atom(std::uint32_t value) noexcept;
    Atom(std::uint64_t value) noexcept : m_kind(Uint64) { std::memcpy(m_payload, &value, sizeof value); }
    Atom(char value) noexcept;
    Atom(char16_t value) noexcept;
    Atom(::Char32 value) noexcept;
    Atom(float value) noexcept;
    Atom(double value) noexcept : m_kind(Double) { std::memcpy(m_payload, &value, sizeof value); }
    // Texts are copied; a null pointer gives the text kind with a null text.
    Atom(const char* text);
    Atom(const Lang::String& text);
    Atom(const char16_t* text);
    Atom(const Lang::StringUtf16& text);
    Atom(const ::Char32* text);
    Atom(const Lang::StringUtf32& text);

    // Deep copy: texts are duplicated, a blob's view is copied and shares the
    // bits of the original.
    Atom(const Atom& other);
    Atom& operator=(const Atom& other);
    // Inline: most atoms own nothing, and evaluations make one per value.
    ~Atom()
    {
        if (m_kind >= String8 && m_kind != Char32)
            clear();
    }

    Kind kind() const noexcept { return m_kind; }
    std::size_t tableIndex() const noexcept { return tableIndex(m_kind); }

    // Releases what the kind owns and leaves the atom Empty with a zero payload.
    void clear() noexcept;

    // Each setter leaves the atom holding exactly the given value. The argument
    // is copied before the old value is released, so it may point into the
    // atom's own text or blob.
    void setBool(bool value) noexcept;
    void setInt8(std::int8_t value) noexcept;
    void setInt16(std::int16_t value) noexcept;
    void setInt32(std::int32_t value) noexcept;
    void setInt64(std::int64_t value) noexcept;
    void setUint8(std::uint8_t value) noexcept;
    void setUint16(std::uint16_t value) noexcept;
    void setUint32(std::uint32_t value) noexcept;
    void setUint64(std::uint64_t value) noexcept;
    void setChar8(char value) noexcept;
    void setChar16(char16_t value) noexcept;
    void setChar32(::Char32 value) noexcept;
    void setFloat(float value) noexcept;
    void setDouble(double value) noexcept;
    void setString8(const char* text);
    void setStringUtf16(const char16_t* text);
    void setStringUtf32(const ::Char32* text);
    // The atom gets its own view of the same storage, bit offset and length.
    void setBlob(const Bit::Buffer& buffer);

    // Typed getters. An Empty atom gives the kind's null value (getBool:
    // false); an atom of the getter's kind gives its value; any other kind is
    // converted first, and a conversion that does not exist gives the null
    // value as well.
    bool getBool() const;
    std::int8_t getInt8() const;
    std::int16_t getInt16() const;
    std::int32_t getInt32() const;
    std::int64_t getInt64() const { return m_kind == Int64 ? payloadAs<std::int64_t>() : valueAs<std::int64_t>(Int64); }
    std::uint8_t getUint8() const;
    std::uint16_t getUint16() const;
    std::uint32_t getUint32() const;
    std::uint64_t getUint64() const { return m_kind == Uint64 ? payloadAs<std::uint64_t>() : valueAs<std::uint64_t>(Uint64); }
    char getChar8() const;
    char16_t getChar16() const;
    ::Char32 getChar32() const;
    float getFloat() const;
    double getDouble() const { return m_kind == Double ? payloadAs<double>() : valueAs<double>(Double); }

    // The value as text; Empty and a null text give the empty text.
    Lang::String toString8() const;
    Lang::StringUtf16 toStringUtf16() const;
    Lang::StringUtf32 toStringUtf32() const;

    // The value's key bits: scalars as their little-endian payload bytes,
    // texts read as blank-separated byte tokens, a blob as a view of its own
    // storage; Empty gives an empty buffer.
    Bit::Buffer toBuffer() const;

    // A new atom of the target kind: Empty for a target above 17 (read as
    // unsigned) and where no conversion exists; an Empty source gives the
    // target's null value (Empty for Bool and Blob).
    Atom convert(std::uint32_t target) const;

    // The value without a kind label, through the narrow printer table.
    std::ostream& print(std::ostream& out) const;

    // Writes the value into buffer as a run of width bits at bit offset
    // (Bit::Buffer::atEnd: the end of the window), under the bit buffer's
    // flags, in place of the replacedWidth bits there. A width of atEnd is the
    // kind's own width: 8, 16, 32 or 64 bits for a scalar (Bool and Char8 8,
    // Char16 16), the text with its terminator for a text. Bool, Char8 and
    // Char16 are written as 32-bit values, so a Char8 is sign-extended to a
    // width beyond 8. Returns the bits written; 0 for an Empty atom, a null
    // text or a write the buffer refuses. Throws Lang::Exception for a Blob.
    std::uint32_t pack(Bit::Buffer& buffer, std::uint32_t offset, std::uint32_t width, unsigned flags,
                       std::uint32_t replacedWidth) const;

    // Reads the run of width bits at bit offset of buffer as a value of the
    // given kind. A kind above 17 (read as unsigned) returns 0 and leaves the
    // atom as it was. Otherwise the atom is cleared and, when the read gives a
    // nonzero result, holds the kind: a scalar reads its bits into the zeroed
    // payload (REQUIRES: width within the kind's storage width), a text reads
    // its units up to the first zero one (width atEnd) or width bits, always
    // followed by a zero unit, and a Blob becomes a view of those bits that
    // shares buffer's storage (width atEnd: to the window's end) and returns
    // width as given. Returns the bits read, 0 when nothing was read (offset at
    // or past the window's end), leaving the atom Empty. buffer may be the
    // atom's own blob.
    std::uint32_t unpack(std::uint32_t kind, const Bit::Buffer& buffer, std::uint32_t offset, std::uint32_t width,
                         unsigned flags);

    // Number parsers over zero-terminated text (Lang/NumberParser.h): a null
    // text reads as 0, "true" and "false" in any case as 1 and 0, binary digits
    // with a "b" or "B" suffix, an integer with base detection, or a decimal
    // real, whichever reading is longest. The atom parsers give Int64, Double,
    // or Empty when nothing was read; end, when given, receives the stop
    // position (left unchanged for a null text and for Empty). The narrow one
    // parses [first, last), a null last meaning the terminating zero.
    static Atom parseString8(const char* first, const char* last = nullptr, const char** end = nullptr);
    static Atom parseStringUtf16Number(const char16_t* text, const char16_t** end = nullptr);
    static Atom parseStringUtf32Number(const ::Char32* text);
    // Typed parsers: a real truncated toward zero to 64 bits (the unsigned
    // parsers keep those bits), an integer to the nearest double; nothing read
    // gives -9223372036854775808, all bits set (Lang::parseNumber for narrow
    // text) or negative infinity.
    static std::int64_t parseString8Int64(const char* text);
    static std::int64_t parseUtf16Int64(const char16_t* text);
    static std::int64_t parseUtf32Int64(const ::Char32* text);
    static std::uint64_t parseUtf16Uint64(const char16_t* text);
    static std::uint64_t parseUtf32Uint64(const ::Char32* text);
    static double parseString8Double(const char* text);
    static double parseUtf16Double(const char16_t* text);
    static double parseUtf32Double(const ::Char32* text);

    // Writes the zero-terminated UTF-32 text, converted to UTF-16, with the
    // stream's text insertion; returns the stream. REQUIRES: text is not null.
    // Throws Lang::Exception for a unit outside 0..0x10FFFF.
    static Xtl::BasicOstream<char16_t>& writeUtf32ToWide(Xtl::BasicOstream<char16_t>& out, const ::Char32* text);

    // Null value of each kind, as the getters return it for an Empty atom.
    static constexpr std::int8_t NullInt8 = INT8_MIN;
    static constexpr std::int16_t NullInt16 = INT16_MIN;
    static constexpr std::int32_t NullInt32 = INT32_MIN;
    static constexpr std::int64_t NullInt64 = INT64_MIN;
    static constexpr std::uint8_t NullUint8 = UINT8_MAX;
    static constexpr std::uint16_t NullUint16 = UINT16_MAX;
    static constexpr std::uint32_t NullUint32 = UINT32_MAX;
    static constexpr std::uint64_t NullUint64 = UINT64_MAX;

    // Raw access for the per-kind tables.
    // The first sizeof(T) payload bytes as a T, whatever the kind.
    template <typename T>
    T payloadAs() const noexcept
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= PayloadSize);
        T value;
        std::memcpy(&value, m_payload, sizeof value);
        return value;
    }
    // The stored text of a text atom; null for a null text or another kind.
    const char* string8() const noexcept;
    const char16_t* stringUtf16() const noexcept;
    const ::Char32* stringUtf32() const noexcept;
    // The view of a Blob atom; null for another kind.
    const Bit::Buffer* blob() const noexcept;

private:
    static constexpr std::size_t PayloadSize = 8;

    // Makes the atom Empty (releasing what it owned) and stores value in the
    // low bytes of the zeroed payload under the given kind.
    template <typename T>
    void assign(Kind kind, T value) noexcept
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= PayloadSize);
        clear();
        std::memcpy(m_payload, &value, sizeof value);
        m_kind = kind;
    }
    template <typename T>
    T* pointer() const noexcept
    {
        return payloadAs<T*>();
    }
    // The payload when the atom has the given kind, the converted value's
    // payload otherwise, the kind's null value's when there is none.
    template <typename T>
    T valueAs(Kind kind) const;
    // The null value of a kind as an atom of that kind; Empty for Bool and Blob.
    static Atom nullValue(Kind kind);
    // A Blob's bytes as hexadecimal text of the given text kind.
    Atom blobText(Kind kind) const;

    Kind m_kind = Empty;                     // the tag
    std::uint8_t m_payload[PayloadSize] = {}; // value or owned pointer, unused bytes 0
};

static_assert(sizeof(Atom) == 12);

// The pack entry of kinds that cannot be packed: throws Lang::Exception
// "Attempted to pack invalid Atom".
[[noreturn]] void invalidPack();

LANG_TYPE_NAME(Atom, "class Lang::Atom")

// Free forms of the text and key-bit accessors, as the rest of the system calls them.
String toString8(const Atom& atom);
StringUtf16 toStringUtf16(const Atom& atom);
StringUtf32 toStringUtf32(const Atom& atom);
Bit::Buffer toBuffer(const Atom& atom);

} // namespace Lang
