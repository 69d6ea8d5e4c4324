#include "Variant/Atom.h"

#include "Bit/Buffer.h"

#include <algorithm>
#include <memory>
#include <new>

namespace Lang {

namespace {

using Payload = std::uint8_t[8];

// One writer per kind: the atom's value into buffer, with the width already
// defaulted.
using Writer = std::uint32_t (*)(const Atom& atom, Bit::Buffer& buffer, std::uint32_t offset, std::uint32_t width,
                                 unsigned flags, std::uint32_t replacedWidth);

// One reader per kind: bits of buffer into a zeroed payload, which it leaves
// zero when it reads nothing.
using Reader = std::uint32_t (*)(Payload& payload, const Bit::Buffer& buffer, std::uint32_t offset,
                                 std::uint32_t width, unsigned flags);

std::uint32_t packNothing(const Atom&, Bit::Buffer&, std::uint32_t, std::uint32_t, unsigned, std::uint32_t)
{
    return 0;
}

// The payload read as T, handed to the writer of V. Bool, Char8 and Char16
// go to the 32-bit writer, so that their bits beyond the unit are those of a
// 32-bit value: the conversion of T to V zero-extends an unsigned T and
// sign-extends a Char8.
template <typename T, typename V,
          std::uint32_t (Bit::Buffer::*set)(V, std::uint32_t, std::uint32_t, unsigned, std::uint32_t)>
std::uint32_t packScalar(const Atom& atom, Bit::Buffer& buffer, std::uint32_t offset, std::uint32_t width,
                         unsigned flags, std::uint32_t replacedWidth)
{
    return (buffer.*set)(static_cast<V>(atom.payloadAs<T>()), offset, width, flags, replacedWidth);
}

template <typename Unit, const Unit* (Atom::*text)() const noexcept,
          std::uint32_t (Bit::Buffer::*set)(const Unit*, std::uint32_t, std::uint32_t, unsigned, std::uint32_t)>
std::uint32_t packText(const Atom& atom, Bit::Buffer& buffer, std::uint32_t offset, std::uint32_t width,
                       unsigned flags, std::uint32_t replacedWidth)
{
    return (buffer.*set)((atom.*text)(), offset, width, flags, replacedWidth);
}

std::uint32_t packBlob(const Atom&, Bit::Buffer&, std::uint32_t, std::uint32_t, unsigned, std::uint32_t)
{
    invalidPack();
}

struct PackEntry {
    Writer writer;
    std::uint32_t defaultWidth; // for a width of atEnd; atEnd itself for texts
};

constexpr std::uint32_t textWidth = Bit::Buffer::atEnd;

using Buffer = Bit::Buffer;

// Indexed by kind + 1.
constexpr PackEntry packTable[Atom::TableSize] = {
    {packNothing, 0},                                                               // Empty
    {packScalar<std::uint8_t, std::uint32_t, &Buffer::setUint32>, 8},               // Bool
    {packScalar<std::uint8_t, std::uint8_t, &Buffer::setUint8>, 8},                 // Int8
    {packScalar<std::uint16_t, std::uint16_t, &Buffer::setUint16>, 16},             // Int16
    {packScalar<std::uint32_t, std::uint32_t, &Buffer::setUint32>, 32},             // Int32
    {packScalar<std::uint64_t, std::uint64_t, &Buffer::setUint64>, 64},             // Int64
    {packScalar<std::uint8_t, std::uint8_t, &Buffer::setUint8>, 8},                 // Uint8
    {packScalar<std::uint16_t, std::uint16_t, &Buffer::setUint16>, 16},             // Uint16
    {packScalar<std::uint32_t, std::uint32_t, &Buffer::setUint32>, 32},             // Uint32
    {packScalar<std::uint64_t, std::uint64_t, &Buffer::setUint64>, 64},             // Uint64
    {packScalar<std::int8_t, std::uint32_t, &Buffer::setUint32>, 8},                // Char8
    {packScalar<std::uint16_t, std::uint32_t, &Buffer::setUint32>, 16},             // Char16
    {packScalar<float, float, &Buffer::setFloat>, 32},                              // Float
    {packScalar<double, double, &Buffer::setDouble>, 64},                           // Double
    {packText<char, &Atom::string8, &Buffer::setString8>, textWidth},               // String8
    {packText<char16_t, &Atom::stringUtf16, &Buffer::setStringUtf16>, textWidth},   // StringUtf16
    {packBlob, 0},                                                                  // Blob
    {packScalar<std::uint32_t, std::uint32_t, &Buffer::setUint32>, 32},             // Char32
    {packText<::Char32, &Atom::stringUtf32, &Buffer::setStringUtf32>, textWidth},   // StringUtf32
};

template <typename T, std::uint32_t (Bit::Buffer::*get)(T&, std::uint32_t, std::uint32_t, unsigned) const>
std::uint32_t unpackScalar(Payload& payload, const Bit::Buffer& buffer, std::uint32_t offset, std::uint32_t width,
                           unsigned flags)
{
    T value{};
    const std::uint32_t read = (buffer.*get)(value, offset, width, flags);
    std::memcpy(payload, &value, sizeof value);
    return read;
}

template <typename Unit, std::uint32_t (Bit::Buffer::*get)(Unit*, std::size_t, std::uint32_t, std::uint32_t,
                                                           unsigned) const>
std::uint32_t unpackText(Payload& payload, const Bit::Buffer& buffer, std::uint32_t offset, std::uint32_t width,
                         unsigned flags)
{
    std::uint64_t bits = width;
    if (width == Bit::Buffer::atEnd)
        bits = (buffer.*get)(nullptr, 0, offset, width, flags);
    // No more than the window holds after the offset can be read, so a larger
    // width needs no room.
    const std::uint32_t length = buffer.length();
    bits = std::min<std::uint64_t>(bits, offset < length ? length - offset : 0);

    // One unit per byte of bits and one more, so a zero unit always follows.
    const std::size_t units = static_cast<std::size_t>((bits + 7) / 8 + 1);
    std::unique_ptr<Unit[]> text(new (std::nothrow) Unit[units]());
    if (!text)
        return 0;
    const std::uint32_t read =
        (buffer.*get)(text.get(), units, offset, static_cast<std::uint32_t>(bits), flags);
    if (read == 0)
        return 0;
    Unit* owned = text.release();
    std::memcpy(payload, &owned, sizeof owned);
    return read;
}

std::uint32_t unpackBlob(Payload& payload, const Bit::Buffer& buffer, std::uint32_t offset, std::uint32_t width,
                         unsigned)
{
    if (width == 0)
        return 0;
    Bit::Buffer* view = new Bit::Buffer(buffer.slice(offset, width, true));
    std::memcpy(payload, &view, sizeof view);
    return width;
}

// Indexed by the kind itself.
constexpr Reader unpackTable[Atom::TableSize - 1] = {
    unpackScalar<std::uint8_t, &Bit::Buffer::getUint8>,                // Bool
    unpackScalar<std::uint8_t, &Bit::Buffer::getUint8>,                // Int8
    unpackScalar<std::uint16_t, &Bit::Buffer::getUint16>,              // Int16
    unpackScalar<std::uint32_t, &Bit::Buffer::getUint32>,              // Int32
    unpackScalar<std::uint64_t, &Bit::Buffer::getUint64>,              // Int64
    unpackScalar<std::uint8_t, &Bit::Buffer::getUint8>,                // Uint8
    unpackScalar<std::uint16_t, &Bit::Buffer::getUint16>,              // Uint16
    unpackScalar<std::uint32_t, &Bit::Buffer::getUint32>,              // Uint32
    unpackScalar<std::uint64_t, &Bit::Buffer::getUint64>,              // Uint64
    unpackScalar<std::uint8_t, &Bit::Buffer::getUint8>,                // Char8
    unpackScalar<std::uint16_t, &Bit::Buffer::getUint16>,              // Char16
    unpackScalar<float, &Bit::Buffer::getFloat>,                       // Float
    unpackScalar<double, &Bit::Buffer::getDouble>,                     // Double
    unpackText<char, &Bit::Buffer::getString8>,                        // String8
    unpackText<char16_t, &Bit::Buffer::getStringUtf16>,                // StringUtf16
    unpackBlob,                                                        // Blob
    unpackScalar<std::uint32_t, &Bit::Buffer::getUint32>,              // Char32
    unpackText<::Char32, &Bit::Buffer::getStringUtf32>,                // StringUtf32
};

} // namespace

std::uint32_t Atom::pack(Bit::Buffer& buffer, std::uint32_t offset, std::uint32_t width, unsigned flags,
                         std::uint32_t replacedWidth) const
{
    const PackEntry& entry = packTable[tableIndex()];
    if (width == Bit::Buffer::atEnd)
        width = entry.defaultWidth;
    return entry.writer(*this, buffer, offset, width, flags, replacedWidth);
}

std::uint32_t Atom::unpack(std::uint32_t kind, const Bit::Buffer& buffer, std::uint32_t offset, std::uint32_t width,
                           unsigned flags)
{
    if (kind > StringUtf32)
        return 0;
    // Clearing releases the atom's own view, which buffer may be.
    if (&buffer == blob()) {
        const Bit::Buffer own = buffer;
        return unpack(kind, own, offset, width, flags);
    }
    clear();
    const std::uint32_t read = unpackTable[kind](m_payload, buffer, offset, width, flags);
    if (read != 0)
        m_kind = static_cast<Kind>(kind);
    return read;
}

} // namespace Lang
