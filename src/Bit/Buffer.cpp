#include "Bit/Buffer.h"

#include "Bit/Range.h"
#include "Bit/Unit.h"
#include "Lang/Exception.h"
#include "Lang/OutOfRangeException.h"
#include "Lang/Platform/Windows1252.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace Bit {

namespace {

template <class Value>
constexpr std::uint32_t unitBits = 8 * sizeof(Value);

void writeUnit(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint8_t value, unsigned flags)
{
    writeUnit8(base, position, width, value, flags);
}
void writeUnit(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint16_t value, unsigned flags)
{
    writeUnit16(base, position, width, value, flags);
}
void writeUnit(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint32_t value, unsigned flags)
{
    writeUnit32(base, position, width, value, flags);
}
void writeUnit(std::uint8_t* base, std::uint32_t position, std::uint32_t width, std::uint64_t value, unsigned flags)
{
    writeUnit64(base, position, width, value, flags);
}

void readUnit(std::uint8_t& value, const std::uint8_t* base, std::uint32_t position, std::uint32_t width,
              unsigned flags)
{
    readUnit8(value, base, position, width, flags);
}
void readUnit(std::uint16_t& value, const std::uint8_t* base, std::uint32_t position, std::uint32_t width,
              unsigned flags)
{
    readUnit16(value, base, position, width, flags);
}
void readUnit(std::uint32_t& value, const std::uint8_t* base, std::uint32_t position, std::uint32_t width,
              unsigned flags)
{
    readUnit32(value, base, position, width, flags);
}
void readUnit(std::uint64_t& value, const std::uint8_t* base, std::uint32_t position, std::uint32_t width,
              unsigned flags)
{
    readUnit64(value, base, position, width, flags);
}

// Exactly one of flag bits 0 and 1 with a unit of 16 bits or more: the field
// lies in whole units that may hold bits outside it.
bool inUnits(unsigned flags, std::uint32_t unit)
{
    return unit >= 16 && ((flags & 3) == 1 || (flags & 3) == 2);
}

// The units holding a field of a unit layout: bytes [firstByte, endByte)
// counted from the base the kernel gets; at most two units.
struct UnitSpan {
    std::uint32_t firstByte;
    std::uint32_t endByte;
    std::uint32_t position; // the field's position counted from firstByte
};

UnitSpan unitSpan(std::uint32_t position, std::uint32_t width, std::uint32_t unit)
{
    const std::uint32_t first = position / unit;
    const std::uint32_t last = (position + width - 1) / unit;
    return {first * (unit / 8), (last + 1) * (unit / 8), position - first * unit};
}

} // namespace

Buffer::Buffer() : m_shared(Rc::Heap<SharedBuffer>::create()), m_viewOffset(0), m_viewLength(toEnd) {}

Buffer::Buffer(Rc::Pointer<SharedBuffer> block) : m_shared(std::move(block)), m_viewOffset(0), m_viewLength(toEnd)
{
}

void Buffer::attach(std::uint8_t* bytes, std::uint32_t count, std::uint32_t offset)
{
    m_shared = Rc::Heap<SharedBuffer>::create(bytes + offset / 8, offset % 8, count, false);
    m_viewOffset = 0;
    m_viewLength = toEnd;
}

Buffer Buffer::fromBits(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t offset)
{
    Buffer copy;
    if (count == 0)
        return copy;
    count = std::min(count, SharedBuffer::maxBits);
    const std::size_t size = (std::size_t{count} + offset % 8 + 7) / 8;
    auto* storage = static_cast<std::uint8_t*>(std::malloc(size));
    if (storage == nullptr)
        throw std::bad_alloc();
    std::memcpy(storage, bytes + offset / 8, size);
    try {
        copy.m_shared = Rc::Heap<SharedBuffer>::create(storage, offset % 8, count, true);
    } catch (...) {
        std::free(storage);
        throw;
    }
    return copy;
}

Buffer Buffer::slice(std::uint32_t offset, std::uint32_t length, bool share) const
{
    const std::uint32_t available = this->length();
    const std::uint32_t n = offset > available ? 0 : std::min(available - offset, length);
    if (share) {
        Buffer view(*this);
        // An offset past the window gives an empty view beyond it; one past
        // every block's end stays there.
        const std::uint64_t viewOffset = std::uint64_t{m_viewOffset} + offset;
        view.m_viewOffset = static_cast<std::uint32_t>(std::min<std::uint64_t>(viewOffset, 0xFFFFFFFFu));
        view.m_viewLength = n;
        return view;
    }
    if (n == 0)
        return Buffer();
    return fromBits(m_shared->storage(), n, firstBit() + offset);
}

void Buffer::swap(Buffer& other) noexcept
{
    std::swap(m_shared, other.m_shared);
    std::swap(m_viewOffset, other.m_viewOffset);
    std::swap(m_viewLength, other.m_viewLength);
}

std::uint32_t Buffer::length() const
{
    const std::uint32_t count = m_shared->count();
    if (m_viewOffset > count)
        return 0;
    const std::uint32_t rest = count - m_viewOffset;
    return m_viewLength == toEnd ? rest : std::min(m_viewLength, rest);
}

std::uint32_t Buffer::firstBit() const
{
    return m_shared->start() + m_viewOffset;
}

std::uint8_t* Buffer::data() const
{
    std::uint8_t* storage = m_shared->storage();
    if (storage == nullptr)
        return nullptr;
    // A window beyond its block's end points at that end.
    const std::uint32_t first = m_shared->start() + std::min(m_viewOffset, m_shared->count());
    return storage + first / 8;
}

bool Buffer::replaceBits(std::uint32_t position, std::uint32_t replacedWidth, std::uint32_t newWidth)
{
    const std::int64_t room = std::int64_t{toEnd} - m_viewOffset;
    if (position > room || newWidth > room - position)
        return false;
    if (replacedWidth == toEnd)
        replacedWidth = newWidth;
    const std::int64_t available = length();
    const std::int64_t p = position;
    std::int64_t change = 0;
    std::int64_t at = 0;
    std::int64_t anchor = 0; // where the limit below is measured from
    if (p < available && p + replacedWidth <= available) {
        if (newWidth == replacedWidth)
            return true;
        change = std::int64_t{newWidth} - replacedWidth;
        at = p;
        anchor = p;
    } else {
        change = p + newWidth - available;
        at = change > 0 ? available : p + newWidth;
        anchor = available;
    }
    if (change <= 0 && -change > available)
        return false;
    if (available + change + anchor >= room)
        return false;
    if (!m_shared->insertBits(static_cast<std::uint32_t>(m_viewOffset + at), change))
        return false;
    if (m_viewLength != toEnd)
        m_viewLength = static_cast<std::uint32_t>(m_viewLength + change);
    return true;
}

bool Buffer::fillBits(std::uint32_t offset, std::uint32_t count, std::uint8_t value)
{
    if (m_shared->readOnly())
        LANG_THROW("Bit::Buffer::fillBits", Lang::Exception("Attempted fill on read-only buffer"));
    const std::uint32_t available = length();
    if (offset >= available)
        LANG_THROW("Bit::Buffer::fillBits", Lang::OutOfRangeException("offset", offset));
    count = std::min(count, available - offset);
    fillRange(m_shared->storage(), firstBit() + offset, count, value);
    return true;
}

template <class Value>
std::uint32_t Buffer::setUnit(Value value, std::uint32_t position, std::uint32_t width, unsigned flags,
                              std::uint32_t replacedWidth)
{
    constexpr std::uint32_t unit = unitBits<Value>;
    if (m_shared->readOnly())
        return 0;
    if (position == atEnd)
        position = length();
    if (inUnits(flags, unit) && width != 0)
        return setInUnits(value, position, width, flags, replacedWidth);
    if (!replaceBits(position, replacedWidth, width))
        return 0;
    std::uint8_t* storage = m_shared->storage();
    const std::uint32_t first = firstBit();
    writeUnit(storage + first / 8, first % 8 + position, width, value, flags);
    const bool negative = ((value >> (unit - 1)) & 1) != 0;
    if ((flags & 4) != 0 && width > unit && negative) {
        if ((flags & 1) == 0) {
            // The low-to-high stream: the window's own numbering.
            fillRange(storage, first + position + unit, width - unit, 1);
        } else {
            for (std::uint32_t done = unit; done < width; done += unit)
                writeUnit(storage + first / 8, first % 8 + position + done, std::min(unit, width - done),
                          static_cast<Value>(~Value{0}), flags);
        }
    }
    return width;
}

template <class Value>
std::uint32_t Buffer::setInUnits(Value value, std::uint32_t position, std::uint32_t width, unsigned flags,
                                 std::uint32_t replacedWidth)
{
    constexpr std::uint32_t unit = unitBits<Value>;
    // No window reaches toEnd bits; a position past that would wrap below.
    if (width > unit || position > toEnd)
        return 0;
    const std::uint32_t sub = firstBit() % 8;
    const UnitSpan span = unitSpan(sub + position, width, unit);

    // Where the field's bits lie: write it as ones into empty units.
    std::uint8_t scratch[16] = {};
    writeUnit(scratch, span.position, width, static_cast<Value>(~Value{0}), flags);
    std::uint32_t lowest = 0;
    while ((scratch[lowest / 8] >> (lowest % 8) & 1) == 0)
        ++lowest;
    std::uint32_t highest = 8 * (span.endByte - span.firstByte) - 1;
    while ((scratch[highest / 8] >> (highest % 8) & 1) == 0)
        --highest;
    const std::uint32_t spanBit = 8 * span.firstByte;
    if (spanBit + lowest < sub)
        return 0; // the field would begin before the window
    const std::uint32_t low = spanBit + lowest - sub;
    const std::uint32_t high = spanBit + highest + 1 - sub;
    const bool oneRun = high - low == width;
    if (replacedWidth != toEnd && replacedWidth != width && !oneRun)
        return 0;
    // A fixed-length window is never widened beyond what the caller asked for
    // just to hold the unit: that would move every later bit of the block.
    if (m_viewLength != toEnd && high > std::max(length(), position + width))
        return 0;
    const bool prepared =
        oneRun ? replaceBits(low, replacedWidth, width) : replaceBits(low, high - low, high - low);
    if (!prepared)
        return 0;

    // The units may reach past the window's last byte: write them through a
    // copy of the bytes that exist, which holds every bit of the field.
    std::uint8_t* base = data();
    const std::uint32_t windowBytes = (sub + length() + 7) / 8;
    if (span.endByte <= windowBytes) {
        writeUnit(base, sub + position, width, value, flags);
        return width;
    }
    std::uint8_t units[16] = {};
    const std::uint32_t present = windowBytes - span.firstByte;
    std::memcpy(units, base + span.firstByte, present);
    writeUnit(units, span.position, width, value, flags);
    std::memcpy(base + span.firstByte, units, present);
    return width;
}

template <class Value>
std::uint32_t Buffer::getUnit(Value& destination, std::uint32_t position, std::uint32_t width,
                              unsigned flags) const
{
    constexpr std::uint32_t unit = unitBits<Value>;
    destination = 0;
    const std::uint32_t available = length();
    if (position >= available || width == 0)
        return 0;
    width = std::min(width, available - position);
    const std::uint8_t* base = data();
    const std::uint32_t sub = firstBit() % 8;
    if (!inUnits(flags, unit)) {
        readUnit(destination, base, sub + position, width, flags);
    } else {
        // Read through a copy of the units' bytes that lie in the window, padded
        // with 0s, so that a unit reaching past the block is never touched.
        const std::uint32_t read = std::min(width, unit);
        const UnitSpan span = unitSpan(sub + position, read, unit);
        const std::uint32_t windowBytes = (sub + available + 7) / 8;
        std::uint8_t units[16] = {};
        if (span.firstByte < windowBytes)
            std::memcpy(units, base + span.firstByte, std::min(span.endByte, windowBytes) - span.firstByte);
        readUnit(destination, units, span.position, read, flags);
    }
    if ((flags & 4) != 0 && width < unit && ((destination >> (width - 1)) & 1) != 0)
        destination = static_cast<Value>(std::uint64_t{destination} | (~std::uint64_t{0} << width));
    return width;
}

std::uint32_t Buffer::setUint8(std::uint8_t value, std::uint32_t position, std::uint32_t width, unsigned flags,
                               std::uint32_t replacedWidth)
{
    return setUnit(value, position, width, flags, replacedWidth);
}

std::uint32_t Buffer::setUint16(std::uint16_t value, std::uint32_t position, std::uint32_t width, unsigned flags,
                                std::uint32_t replacedWidth)
{
    return setUnit(value, position, width, flags, replacedWidth);
}

std::uint32_t Buffer::setUint32(std::uint32_t value, std::uint32_t position, std::uint32_t width, unsigned flags,
                                std::uint32_t replacedWidth)
{
    return setUnit(value, position, width, flags, replacedWidth);
}

std::uint32_t Buffer::setUint64(std::uint64_t value, std::uint32_t position, std::uint32_t width, unsigned flags,
                                std::uint32_t replacedWidth)
{
    return setUnit(value, position, width, flags, replacedWidth);
}

std::uint32_t Buffer::setFloat(float value, std::uint32_t position, std::uint32_t width, unsigned flags,
                               std::uint32_t replacedWidth)
{
    if (m_shared->readOnly() || width != 32)
        return 0;
    if (position == atEnd)
        position = length();
    if (inUnits(flags, 32) && position != 0)
        return 0;
    return setUnit(std::bit_cast<std::uint32_t>(value), position, width, flags & ~4u, replacedWidth);
}

std::uint32_t Buffer::setDouble(double value, std::uint32_t position, std::uint32_t width, unsigned flags,
                                std::uint32_t replacedWidth)
{
    if (m_shared->readOnly() || width != 64)
        return 0;
    if (position == atEnd)
        position = length();
    if (inUnits(flags, 64) && position != 0)
        return 0;
    return setUnit(std::bit_cast<std::uint64_t>(value), position, width, flags & ~4u, replacedWidth);
}

std::uint32_t Buffer::getUint8(std::uint8_t& destination, std::uint32_t position, std::uint32_t width,
                               unsigned flags) const
{
    return getUnit(destination, position, width, flags);
}

std::uint32_t Buffer::getUint16(std::uint16_t& destination, std::uint32_t position, std::uint32_t width,
                                unsigned flags) const
{
    return getUnit(destination, position, width, flags);
}

std::uint32_t Buffer::getUint32(std::uint32_t& destination, std::uint32_t position, std::uint32_t width,
                                unsigned flags) const
{
    return getUnit(destination, position, width, flags);
}

std::uint32_t Buffer::getUint64(std::uint64_t& destination, std::uint32_t position, std::uint32_t width,
                                unsigned flags) const
{
    return getUnit(destination, position, width, flags);
}

std::uint32_t Buffer::getFloat(float& destination, std::uint32_t position, std::uint32_t width,
                               unsigned flags) const
{
    destination = 0.0f;
    if (width != 32 || position >= length())
        return 0;
    std::uint32_t bits = 0;
    const std::uint32_t read = getUnit(bits, position, width, flags & ~4u);
    destination = std::bit_cast<float>(bits);
    return read;
}

std::uint32_t Buffer::getDouble(double& destination, std::uint32_t position, std::uint32_t width,
                                unsigned flags) const
{
    destination = 0.0;
    if (width != 64 || position >= length())
        return 0;
    std::uint64_t bits = 0;
    const std::uint32_t read = getUnit(bits, position, width, flags & ~4u);
    destination = std::bit_cast<double>(bits);
    return read;
}

template <class Unit>
std::uint32_t Buffer::setText(const Unit* text, std::uint32_t position, std::uint32_t width, unsigned flags,
                              std::uint32_t replacedWidth)
{
    if (m_shared->readOnly() || text == nullptr)
        return 0;
    if (position == atEnd)
        position = length();
    const std::uint64_t own = std::uint64_t{8 * sizeof(Unit)} * (std::char_traits<Unit>::length(text) + 1);
    if (own > SharedBuffer::maxBits && (width == atEnd || width > own))
        return 0;
    if (width == atEnd)
        width = static_cast<std::uint32_t>(own);
    if (!replaceBits(position, replacedWidth, width))
        return 0;
    const auto copied = static_cast<std::uint32_t>(std::min<std::uint64_t>(own, width));
    copyRange(reinterpret_cast<const std::uint8_t*>(text), 0, m_shared->storage(), firstBit() + position, copied,
              false, (flags & 1) != 0);
    if (copied < width)
        fillRange(m_shared->storage(), firstBit() + position + copied, width - copied, 0);
    return width;
}

template <class Unit>
std::uint32_t Buffer::getText(Unit* destination, std::size_t capacity, std::uint32_t position,
                              std::uint32_t width, unsigned flags) const
{
    constexpr std::uint32_t unit = 8 * sizeof(Unit);
    const std::uint32_t available = length();
    if (position >= available) {
        if (destination != nullptr && capacity > 0)
            destination[0] = Unit{};
        return 0;
    }
    width = std::min(width, available - position);
    if (destination != nullptr) {
        if (std::uint64_t{capacity} * unit < width)
            width = static_cast<std::uint32_t>(capacity * unit);
        copyRange(m_shared->storage(), firstBit() + position, reinterpret_cast<std::uint8_t*>(destination), 0,
                  width, (flags & 1) != 0, false);
        return width;
    }
    using Code = std::conditional_t<unit == 8, std::uint8_t, std::conditional_t<unit == 16, std::uint16_t, std::uint32_t>>;
    std::uint32_t total = 0;
    for (;;) {
        Code code = 0;
        const std::uint32_t read = getUnit(code, position + total, unit, flags);
        total += read;
        if (read == 0 || code == 0)
            return total;
    }
}

std::uint32_t Buffer::setString8(const char* text, std::uint32_t position, std::uint32_t width, unsigned flags,
                                 std::uint32_t replacedWidth)
{
    return setText(text, position, width, flags, replacedWidth);
}

std::uint32_t Buffer::setStringUtf16(const char16_t* text, std::uint32_t position, std::uint32_t width,
                                     unsigned flags, std::uint32_t replacedWidth)
{
    return setText(text, position, width, flags, replacedWidth);
}

std::uint32_t Buffer::setStringUtf32(const Char32* text, std::uint32_t position, std::uint32_t width,
                                     unsigned flags, std::uint32_t replacedWidth)
{
    return setText(text, position, width, flags, replacedWidth);
}

std::uint32_t Buffer::getString8(char* destination, std::size_t capacity, std::uint32_t position,
                                 std::uint32_t width, unsigned flags) const
{
    return getText(destination, capacity, position, width, flags);
}

std::uint32_t Buffer::getStringUtf16(char16_t* destination, std::size_t capacity, std::uint32_t position,
                                     std::uint32_t width, unsigned flags) const
{
    return getText(destination, capacity, position, width, flags);
}

std::uint32_t Buffer::getStringUtf32(Char32* destination, std::size_t capacity, std::uint32_t position,
                                     std::uint32_t width, unsigned flags) const
{
    return getText(destination, capacity, position, width, flags);
}

Lang::String Buffer::toString8(int mode) const
{
    const std::uint32_t bits = length();
    Lang::String text;
    text.reserve(bits);
    if (bits == 0)
        return text;
    // A window that starts inside a byte shows its own bits, copied to bit 0 of
    // a byte; an aligned one shows its bytes as they are.
    const std::uint32_t byteCount = (bits + 7) / 8;
    std::string aligned;
    const std::uint8_t* bytes = data();
    if (firstBit() % 8 != 0) {
        aligned.assign(byteCount, '\0');
        copyRange(m_shared->storage(), firstBit(), reinterpret_cast<std::uint8_t*>(aligned.data()), 0, bits,
                  false, false);
        bytes = reinterpret_cast<const std::uint8_t*>(aligned.data());
    }

    char encoded[Lang::Platform::Windows1252::maxUnits];
    const auto append = [&](char character) {
        const char* end = Lang::Platform::Windows1252::toStorage(static_cast<unsigned char>(character), encoded,
                                                                 encoded + sizeof encoded);
        text.append(encoded, static_cast<std::size_t>(end - encoded));
    };
    static const char digits[] = "0123456789ABCDEF";
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < byteCount; ++i) {
        if (i != 0)
            append(' ');
        if (mode == 1) {
            for (std::uint32_t bit = 0; bit < 8 && written < bits; ++bit, ++written)
                append(((bytes[i] >> bit) & 1) != 0 ? '1' : '0');
        } else {
            append(digits[bytes[i] >> 4]);
            append(digits[bytes[i] & 0x0F]);
        }
    }
    return text;
}

} // namespace Bit
