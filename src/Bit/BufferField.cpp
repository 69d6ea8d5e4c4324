// Typed fields and texts of a window. The kernels place the bits; here the
// run they occupy is prepared first, and no kernel is handed a unit that
// reaches outside the block.

#include "Bit/Buffer.h"

#include "Bit/Range.h"
#include "Bit/Unit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <type_traits>

namespace Bit {

namespace {

template <class Value>
constexpr std::uint32_t unitBits = 8 * sizeof(Value);

// Exactly one of flag bits 0 and 1 with a unit of 16 bits or more: the field
// lies in whole units that may hold bits outside it.
bool inUnits(unsigned flags, std::uint32_t unit)
{
    // 8-bit units are left out because a single byte has no byte order that could disagree with
    // the packing.
    return unit >= 16 && ((flags & 3) == 1 || (flags & 3) == 2);
}

// The units holding a field of a unit layout: bytes [firstByte, endByte)
// counted from the base the kernel gets; at most two units.
struct UnitSpan {
    std::uint32_t firstByte;
    std::uint32_t endByte;
    std::uint32_t position; // the field's position counted from firstByte
};

// REQUIRES: width is 1 to unit; width 0 at position 0 would wrap, and a wider field could span
// more than two units. Position 12, width 8, unit 16: first is 0 and last is 19 / 16 = 1, giving
// bytes [0, 4) and position 12. Position 20 gives bytes [2, 4) and position 4.
UnitSpan unitSpan(std::uint32_t position, std::uint32_t width, std::uint32_t unit)
{
    const std::uint32_t first = position / unit;
    const std::uint32_t last = (position + width - 1) / unit;
    return {first * (unit / 8), (last + 1) * (unit / 8), position - first * unit};
}

} // namespace

template <class Value>
std::uint32_t Buffer::setUnit(Value value, std::uint32_t position, std::uint32_t width, unsigned flags,
                              std::uint32_t replacedWidth)
{
    constexpr std::uint32_t unit = unitBits<Value>;
    if (m_shared->readOnly())
        return 0;
    m_shared->noteWrite();
    if (position == atEnd)
        position = length();
    if (inUnits(flags, unit) && width != 0)
        return setInUnits(value, position, width, flags, replacedWidth);
    if (!replaceBits(position, replacedWidth, width))
        return 0;
    // Storage and first bit are read only after replaceBits, so that they describe the block as it
    // stands once grown or shrunk.
    std::uint8_t* storage = m_shared->storage();
    const std::uint32_t first = firstBit();
    writeUnit(storage + first / 8, first % 8 + position, width, value, flags);
    const bool negative = ((value >> (unit - 1)) & 1) != 0;
    // The value fills only the first unit positions, so a negative value's extension is written
    // separately: 0x80 as an 8-bit value in width 20 leaves 12 positions to fill with ones.
    if ((flags & 4) != 0 && width > unit && negative) {
        if ((flags & 1) == 0) {
            // The low-to-high stream: the window's own numbering.
            fillRange(storage, first + position + unit, width - unit, 1);
        } else {
            // High-to-low positions do not follow the window's own numbering, so ones are written
            // as further fields instead of one range. Unit 8 and width 20 give steps at 8 (8 bits)
            // and 16 (4 bits).
            for (std::uint32_t done = unit; done < width; done += unit)
                writeUnit(storage + first / 8, first % 8 + position + done, std::min(unit, width - done),
                          static_cast<Value>(~Value{0}), flags);
        }
    }
    return width;
}

// REQUIRES: width is not 0, which setUnit ensures; both bit searches below stop only at a set bit.
// The room for the field can be made only once its outermost bits are known, so they are found
// first.
template <class Value>
std::uint32_t Buffer::setInUnits(Value value, std::uint32_t position, std::uint32_t width, unsigned flags,
                                 std::uint32_t replacedWidth)
{
    constexpr std::uint32_t unit = unitBits<Value>;
    m_shared->noteWrite();
    // No window reaches toEnd bits; a position past that would wrap below.
    if (width > unit || position > toEnd)
        return 0;
    const std::uint32_t sub = firstBit() % 8;
    const UnitSpan span = unitSpan(sub + position, width, unit);

    // Where the field's bits lie: write it as ones into empty units.
    std::uint8_t scratch[16] = {};
    // The kernel decides where a layout puts a field, so a field of ones serves as a probe, and
    // its lowest and highest set bits are then searched for. The 16 bytes hold two units of 64
    // bits.
    writeUnit(scratch, span.position, width, static_cast<Value>(~Value{0}), flags);
    std::uint32_t lowest = 0;
    while ((scratch[lowest / 8] >> (lowest % 8) & 1) == 0)
        ++lowest;
    std::uint32_t highest = 8 * (span.endByte - span.firstByte) - 1;
    while ((scratch[highest / 8] >> (highest % 8) & 1) == 0)
        --highest;
    const std::uint32_t spanBit = 8 * span.firstByte;
    // low and high are window positions, so the sub bits in front of the window are taken off.
    // With sub 3 and the lowest bit at 0 of the first unit, that subtraction would wrap.
    if (spanBit + lowest < sub)
        return 0; // the field would begin before the window
    const std::uint32_t low = spanBit + lowest - sub;
    const std::uint32_t high = spanBit + highest + 1 - sub;
    // The probe sets width bits, so an extent equal to width has no gaps. If 8 bits lay at 0 to 3
    // and 12 to 15, high - low would be 16: the field is split around bits outside it, and no
    // single insertion or removal could resize it.
    const bool oneRun = high - low == width;
    if (replacedWidth != toEnd && replacedWidth != width && !oneRun)
        return 0;
    // A fixed-length window is never widened beyond what the caller asked for
    // just to hold the unit: that would move every later bit of the block.
    if (m_viewLength != toEnd && high > std::max(length(), position + width))
        return 0;
    // A split field replaces its whole extent by the same width, which moves nothing inside the
    // window and only lengthens a window that ends before high.
    const bool prepared =
        oneRun ? replaceBits(low, replacedWidth, width) : replaceBits(low, high - low, high - low);
    if (!prepared)
        return 0;

    // The units may reach past the window's last byte: write them through a
    // copy of the bytes that exist, which holds every bit of the field.
    std::uint8_t* base = firstByte();
    // Bytes the window touches, counted from base after the window was resized: sub 4 and length
    // 20 give (4 + 20 + 7) / 8 = 3, so a 32-bit unit ending at byte 4 takes the copying path
    // below.
    const std::uint32_t windowBytes = (sub + length() + 7) / 8;
    if (span.endByte <= windowBytes) {
        writeUnit(base, sub + position, width, value, flags);
        return width;
    }
    std::uint8_t units[16] = {};
    // This cannot wrap: the window now reaches high, so the field's last byte, and with it
    // span.firstByte, lies before windowBytes.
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
    // Width 0 has to leave here, as the span and the sign test both use width - 1.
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
    // The sign is the top bit of the clipped width: 4 bits reading 1010 become 0xFA in a uint8_t,
    // and a field of 8 bits cut to 5 by the window's end takes its sign from bit 4. Testing width
    // < unit also keeps the shift below 64.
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

// Passes the bit pattern to the 32-bit integer writer. atEnd is resolved before the position test,
// so appending under a unit layout gets through only for an empty window.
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
    // The window may still cut the field: with 40 bits and position 16, only 24 are read and 24 is
    // returned, so only a result of 32 means a whole float. Flag bit 2 is removed because such a
    // short read would otherwise be sign-extended.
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
    m_shared->noteWrite();
    if (position == atEnd)
        position = length();
    // Counted in 64 bits so that a long text cannot wrap: "abc" takes 4 * 8 = 32 bits as char and
    // 64 as char16_t.
    const std::uint64_t own = std::uint64_t{8 * sizeof(Unit)} * (std::char_traits<Unit>::length(text) + 1);
    if (own > SharedBuffer::maxBits && (width == atEnd || width > own))
        return 0;
    if (width == atEnd)
        width = static_cast<std::uint32_t>(own);
    if (!replaceBits(position, replacedWidth, width))
        return 0;
    // Width 16 for "abc" as char copies a and b without a terminator; width 40 copies all 32 bits
    // and leaves 8 for the zero fill.
    const auto copied = static_cast<std::uint32_t>(std::min<std::uint64_t>(own, width));
    // Of the flags only bit 0 counts here: the units keep the byte order they have in memory,
    // whatever flag bit 1 says.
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
        // Two char16_t units cap a 64-bit request at 32. The product is narrowed only once it is
        // known to be below width.
        if (std::uint64_t{capacity} * unit < width)
            width = static_cast<std::uint32_t>(capacity * unit);
        copyRange(m_shared->storage(), firstBit() + position, reinterpret_cast<std::uint8_t*>(destination), 0,
                  width, (flags & 1) != 0, false);
        return width;
    }
    using Code = std::conditional_t<unit == 8, std::uint8_t, std::conditional_t<unit == 16, std::uint16_t, std::uint32_t>>;
    // Measuring ignores width. Each turn adds what was read, the zero unit included: two 8-bit
    // characters and a zero give 24. In a 20-bit window where no unit reads as 0, the reads are 8,
    // 8, 4 and then 0 at the window's end, giving 20.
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

// A call with a null destination gives the bits needed, terminator included if one is found; 48
// bits then mean a capacity of 3 units for the call that copies.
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

} // namespace Bit
