/*
 * Holds one value of a run-time kind and converts it to other kinds on request. m_kind says how
 * the payload bytes are read: numbers and characters lie in them directly, while texts and blobs
 * are heap copies that the atom owns through a pointer kept there. Setters copy first and then
 * replace the old value. Getters return the payload when the kind already matches; otherwise
 * convert builds a temporary atom, and the kind's null value steps in where no conversion exists.
 */
#include "Variant/Atom.h"

#include "Bit/Buffer.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Variant/AtomCast.h"
#include "Variant/AtomCastEntry.h"
#include "Variant/TextForms.h"

#include <limits>
#include <string>

namespace Lang {

namespace {

// A heap copy of a zero-terminated text of units T, terminator included; null
// stays null.
template <typename T>
T* duplicateText(const T* text)
{
    // Null is kept apart from empty text, which still gets an allocation of one unit for its
    // terminator.
    if (!text)
        return nullptr;
    std::size_t length = std::char_traits<T>::length(text);
    T* copy = new T[length + 1];
    std::char_traits<T>::copy(copy, text, length + 1);
    return copy;
}

} // namespace

Atom::Atom(std::int8_t value) noexcept { setInt8(value); }
Atom::Atom(std::int16_t value) noexcept { setInt16(value); }
Atom::Atom(std::int32_t value) noexcept { setInt32(value); }
Atom::Atom(std::uint8_t value) noexcept { setUint8(value); }
Atom::Atom(std::uint16_t value) noexcept { setUint16(value); }
Atom::Atom(std::uint32_t value) noexcept { setUint32(value); }
Atom::Atom(char value) noexcept { setChar8(value); }
Atom::Atom(char16_t value) noexcept { setChar16(value); }
Atom::Atom(::Char32 value) noexcept { setChar32(value); }
Atom::Atom(float value) noexcept { setFloat(value); }
Atom::Atom(const char* text) { setString8(text); }
// Only a pointer is passed on, so a string with a zero unit inside is cut there: the copy measures
// its length up to the first zero.
Atom::Atom(const Lang::String& text) { setString8(text.c_str()); }
Atom::Atom(const char16_t* text) { setStringUtf16(text); }
Atom::Atom(const Lang::StringUtf16& text) { setStringUtf16(text.c_str()); }
Atom::Atom(const ::Char32* text) { setStringUtf32(text); }
Atom::Atom(const Lang::StringUtf32& text) { setStringUtf32(text.c_str()); }

// Assignment releases what the target holds, so this relies on the new atom starting out as Empty.
Atom::Atom(const Atom& other) { *this = other; }

Atom& Atom::operator=(const Atom& other)
{
    // Without this check a number assigned to itself would be lost, because the default case
    // clears the target before it copies the payload.
    if (this == &other)
        return *this;
    switch (other.m_kind) {
    case String8:
        // The argument is evaluated before assign runs, so if the allocation throws, this atom
        // still has its old value. The two atoms never share a text, and each can release its own.
        assign(String8, duplicateText(other.string8()));
        break;
    case StringUtf16:
        assign(StringUtf16, duplicateText(other.stringUtf16()));
        break;
    case StringUtf32:
        assign(StringUtf32, duplicateText(other.stringUtf32()));
        break;
    case Blob: {
        const Bit::Buffer* view = other.blob();
        assign(Blob, view ? new Bit::Buffer(*view) : nullptr);
        break;
    }
    default:
        clear();
        // Copying raw bytes is enough for the kinds that own nothing on the heap. It has to follow
        // clear(), which zeroes the payload and resets the kind.
        std::memcpy(m_payload, other.m_payload, PayloadSize);
        m_kind = other.m_kind;
        break;
    }
    return *this;
}

// Each delete must match the allocation behind its kind: texts come from new[] in duplicateText, a
// blob from a single new. Null pointers are fine for both forms. Resetting the kind and the
// payload afterwards leaves no dangling pointer, so a second call does nothing harmful.
void Atom::clear() noexcept
{
    switch (m_kind) {
    case String8:
        delete[] pointer<char>();
        break;
    case StringUtf16:
        delete[] pointer<char16_t>();
        break;
    case StringUtf32:
        delete[] pointer<::Char32>();
        break;
    case Blob:
        delete pointer<Bit::Buffer>();
        break;
    default:
        break;
    }
    m_kind = Empty;
    std::memset(m_payload, 0, PayloadSize);
}

// Stored as one byte holding exactly 1 or 0, which is why getBool reads it back as a uint8_t.
void Atom::setBool(bool value) noexcept { assign<std::uint8_t>(Bool, value ? 1 : 0); }
void Atom::setInt8(std::int8_t value) noexcept { assign(Int8, value); }
void Atom::setInt16(std::int16_t value) noexcept { assign(Int16, value); }
void Atom::setInt32(std::int32_t value) noexcept { assign(Int32, value); }
void Atom::setInt64(std::int64_t value) noexcept { assign(Int64, value); }
void Atom::setUint8(std::uint8_t value) noexcept { assign(Uint8, value); }
void Atom::setUint16(std::uint16_t value) noexcept { assign(Uint16, value); }
void Atom::setUint32(std::uint32_t value) noexcept { assign(Uint32, value); }
void Atom::setUint64(std::uint64_t value) noexcept { assign(Uint64, value); }
void Atom::setChar8(char value) noexcept { assign(Char8, value); }
void Atom::setChar16(char16_t value) noexcept { assign(Char16, value); }
void Atom::setChar32(::Char32 value) noexcept { assign(Char32, value); }
void Atom::setFloat(float value) noexcept { assign(Float, value); }
void Atom::setDouble(double value) noexcept { assign(Double, value); }

// The copy is made before assign() releases the old value, since the text may
// be the atom's own.
void Atom::setString8(const char* text) { assign(String8, duplicateText(text)); }
void Atom::setStringUtf16(const char16_t* text) { assign(StringUtf16, duplicateText(text)); }
void Atom::setStringUtf32(const ::Char32* text) { assign(StringUtf32, duplicateText(text)); }
// The new buffer is complete before the old value goes, so the argument may be the atom's own
// blob.
void Atom::setBlob(const Bit::Buffer& buffer) { assign(Blob, new Bit::Buffer(buffer)); }

// Gives the atom's own text without converting; another kind gives null. The pointer is good only
// until the atom's value changes, so callers that keep the text must copy it.
const char* Atom::string8() const noexcept
{
    return m_kind == String8 ? pointer<char>() : nullptr;
}

const char16_t* Atom::stringUtf16() const noexcept
{
    return m_kind == StringUtf16 ? pointer<char16_t>() : nullptr;
}

const ::Char32* Atom::stringUtf32() const noexcept
{
    return m_kind == StringUtf32 ? pointer<::Char32>() : nullptr;
}

const Bit::Buffer* Atom::blob() const noexcept
{
    return m_kind == Blob ? pointer<Bit::Buffer>() : nullptr;
}

// An Empty atom, and one whose conversion does not exist, give the payload of
// the kind's null value (zero for Bool, which has none).
template <typename T>
T Atom::valueAs(Kind kind) const
{
    if (m_kind == kind)
        return payloadAs<T>();
    Atom converted = convert(kind);
    // Comparing kinds is how a missing conversion is noticed. For Bool the replacement is itself
    // Empty, and its zero payload reads as false.
    if (converted.m_kind != kind)
        converted = nullValue(kind);
    return converted.payloadAs<T>();
}

// Of the getters inline in the header.
template std::int64_t Atom::valueAs<std::int64_t>(Kind kind) const;
template std::uint64_t Atom::valueAs<std::uint64_t>(Kind kind) const;
template double Atom::valueAs<double>(Kind kind) const;

// A Bool keeps whatever byte it was unpacked from; any nonzero byte is true.
bool Atom::getBool() const { return valueAs<std::uint8_t>(Bool) != 0; }
std::int8_t Atom::getInt8() const { return valueAs<std::int8_t>(Int8); }
std::int16_t Atom::getInt16() const { return valueAs<std::int16_t>(Int16); }
std::int32_t Atom::getInt32() const { return valueAs<std::int32_t>(Int32); }
std::uint8_t Atom::getUint8() const { return valueAs<std::uint8_t>(Uint8); }
std::uint16_t Atom::getUint16() const { return valueAs<std::uint16_t>(Uint16); }
std::uint32_t Atom::getUint32() const { return valueAs<std::uint32_t>(Uint32); }
char Atom::getChar8() const { return valueAs<char>(Char8); }
char16_t Atom::getChar16() const { return valueAs<char16_t>(Char16); }
::Char32 Atom::getChar32() const { return valueAs<::Char32>(Char32); }
float Atom::getFloat() const { return valueAs<float>(Float); }

Lang::String Atom::toString8() const
{
    if (m_kind == Empty)
        return {};
    if (m_kind == String8)
        return textOrEmpty(string8());
    // A number's text is written as it stands, not held by an atom first.
    String text;
    if (narrowNumberText(*this, text))
        return text;
    // The temporary atom owns the converted text and lives until the return value has been built,
    // so the pointer is still valid while it is read.
    return textOrEmpty(convert(String8).string8());
}

Lang::StringUtf16 Atom::toStringUtf16() const
{
    if (m_kind == Empty)
        return {};
    if (m_kind == StringUtf16)
        return textOrEmpty(stringUtf16());
    return textOrEmpty(convert(StringUtf16).stringUtf16());
}

Lang::StringUtf32 Atom::toStringUtf32() const
{
    if (m_kind == Empty)
        return {};
    if (m_kind == StringUtf32)
        return textOrEmpty(stringUtf32());
    return textOrEmpty(convert(StringUtf32).stringUtf32());
}

// Integer kinds take their Null constants, characters zero, floating-point kinds minus infinity
// and texts the empty text. A kind without a case comes back as Empty, so callers must check the
// kind of the result.
Atom Atom::nullValue(Kind kind)
{
    Atom null;
    switch (kind) {
    case Int8: null.setInt8(NullInt8); break;
    case Int16: null.setInt16(NullInt16); break;
    case Int32: null.setInt32(NullInt32); break;
    case Int64: null.setInt64(NullInt64); break;
    case Uint8: null.setUint8(NullUint8); break;
    case Uint16: null.setUint16(NullUint16); break;
    case Uint32: null.setUint32(NullUint32); break;
    case Uint64: null.setUint64(NullUint64); break;
    case Char8: null.setChar8(0); break;
    case Char16: null.setChar16(0); break;
    case Char32: null.setChar32(::Char32{}); break;
    case Float: null.setFloat(-std::numeric_limits<float>::infinity()); break;
    case Double: null.setDouble(-std::numeric_limits<double>::infinity()); break;
    case String8: null.setString8(""); break;
    case StringUtf16: null.setStringUtf16(u""); break;
    case StringUtf32: {
        // One zero unit serves as an empty terminated text, built as an array for lack of a
        // literal of this type.
        const ::Char32 empty[1] = {};
        null.setStringUtf32(empty);
        break;
    }
    default: // Bool and Blob have no null value
        break;
    }
    return null;
}

Atom Atom::convert(std::uint32_t target) const
{
    Atom result;
    // The target is a plain integer, so it is checked before the cast to Kind; a number above
    // StringUtf32 gives an Empty atom.
    if (target > StringUtf32)
        return result;
    auto kind = static_cast<Kind>(target);
    if (tableIndex() == 0)
        return nullValue(kind);
    // Blobs become text by a path of their own, ahead of the general cast.
    if (m_kind == Blob && (kind == String8 || kind == StringUtf16 || kind == StringUtf32))
        return blobText(kind);
    // Tells the cast which kind is wanted; it carries no value. The result starts out Empty, and
    // valueAs depends on it not taking the wanted kind when there is no conversion.
    Atom pattern;
    pattern.m_kind = kind;
    atomCastEntry(result, pattern, *this);
    return result;
}

// The hexadecimal text reaches the wide kinds as a String8 would.
Atom Atom::blobText(Kind kind) const
{
    const Bit::Buffer* view = blob();
    // This atom is a String8, so the convert call below cannot come back here. A null blob is
    // treated as empty text.
    const Atom text(view ? view->toString8(0) : Lang::String());
    return text.convert(kind);
}

// Numbers and characters give their payload bits as stored, with the width set by the kind: an
// Int16 gives 16 bits, a Double 64, and a Bool 8 because it is kept as a byte. Texts and blobs
// give what their pointer leads to, or an empty buffer when it is null. An Empty atom gives an
// empty buffer too.
Bit::Buffer Atom::toBuffer() const
{
    switch (m_kind) {
    case Bool:
    case Int8:
    case Uint8:
    case Char8:
        return Bit::Buffer::fromBits(m_payload, 8, 0);
    case Int16:
    case Uint16:
    case Char16:
        return Bit::Buffer::fromBits(m_payload, 16, 0);
    case Int32:
    case Uint32:
    case Float:
    case Char32:
        return Bit::Buffer::fromBits(m_payload, 32, 0);
    case Int64:
    case Uint64:
    case Double:
        return Bit::Buffer::fromBits(m_payload, 64, 0);
    case String8:
        return string8() ? Bit::Buffer::fromText(string8()) : Bit::Buffer();
    case StringUtf16:
        return stringUtf16() ? Bit::Buffer::fromText(stringUtf16()) : Bit::Buffer();
    case StringUtf32:
        return stringUtf32() ? Bit::Buffer::fromText(stringUtf32()) : Bit::Buffer();
    case Blob:
        if (const Bit::Buffer* view = blob())
            return *view;
        return Bit::Buffer();
    default:
        return Bit::Buffer();
    }
}

// Always throws, so control does not return to the caller.
void invalidPack()
{
    LANG_THROW("Lang::invalidPack", Exception("Attempted to pack invalid Atom"));
}

String toString8(const Atom& atom) { return atom.toString8(); }
StringUtf16 toStringUtf16(const Atom& atom) { return atom.toStringUtf16(); }
StringUtf32 toStringUtf32(const Atom& atom) { return atom.toStringUtf32(); }
Bit::Buffer toBuffer(const Atom& atom) { return atom.toBuffer(); }

} // namespace Lang
