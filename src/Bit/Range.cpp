/*
 * Implements the bit-range kernels on top of readField and writeField, using whole-byte operations
 * where the alignment allows. Positions are first split into a byte pointer and a bit offset of 0
 * to 7. When source and destination offsets agree, copies and moves are done as a partial head
 * byte, a block of whole bytes and a partial tail byte; otherwise they go through copyGroup, at
 * most 8 bits at a time. moveRange also picks its direction from the relative position of the two
 * runs, because they may overlap.
 */
#include "Bit/Range.h"

#include "Bit/Layout.h"

#include <cstddef>
#include <cstring>

namespace Bit {

namespace {

// With one-byte units the byte order has no effect, so bigEndian is simply false.
constexpr Layout stream(bool highToLow)
{
    return Layout{1, highToLow, false};
}

// Copies one group of at most 8 bits, keeping its numeric value.
void copyGroup(const std::uint8_t* source, std::uint32_t sourcePosition, std::uint8_t* destination,
               std::uint32_t destinationPosition, std::uint32_t count, bool sourceHighToLow,
               bool destinationHighToLow)
{
    // The group travels as a number, so differing orders relocate its bits: three bits of value 1
    // read low-to-high from bit 0 and written high-to-low at position 0 set bit 5 of the
    // destination byte.
    const std::uint64_t group = readField(source, sourcePosition, count, stream(sourceHighToLow));
    writeField(destination, destinationPosition, count, group, stream(destinationHighToLow));
}

// Each group is read completely before it is written, so this order also suits an overlapping move
// to a lower position: a write reaches only source bits that were already read.
void copyGroupsForward(const std::uint8_t* source, std::uint32_t sourcePosition, std::uint8_t* destination,
                       std::uint32_t destinationPosition, std::uint32_t count, bool sourceHighToLow,
                       bool destinationHighToLow)
{
    for (std::uint32_t done = 0; done < count; done += 8) {
        const std::uint32_t n = count - done < 8 ? count - done : 8;
        copyGroup(source, sourcePosition + done, destination, destinationPosition + done, n, sourceHighToLow,
                  destinationHighToLow);
    }
}

void copyGroupsBackward(const std::uint8_t* source, std::uint32_t sourcePosition, std::uint8_t* destination,
                        std::uint32_t destinationPosition, std::uint32_t count)
{
    std::uint32_t done = count;
    // The short group comes first so that the rest are full groups at multiples of 8 from the
    // start: a count of 20 copies 4 bits at offset 16, then 8 at offset 8 and 8 at offset 0.
    if (const std::uint32_t tail = count % 8; tail != 0) {
        done -= tail;
        copyGroup(source, sourcePosition + done, destination, destinationPosition + done, tail, false, false);
    }
    while (done > 0) {
        done -= 8;
        copyGroup(source, sourcePosition + done, destination, destinationPosition + done, 8, false, false);
    }
}

} // namespace

void fillRange(std::uint8_t* base, std::uint32_t position, std::uint32_t count, std::uint8_t value)
{
    std::uint8_t* at = base + position / 8;
    std::uint32_t bit = position % 8;
    const auto merge = [value](std::uint8_t& byte, unsigned mask) {
        if (value != 0)
            byte = static_cast<std::uint8_t>(byte | mask);
        else
            byte = static_cast<std::uint8_t>(byte & ~mask);
    };
    while (count > 0) {
        // The run ends below bit 7 of this byte, so one mask finishes it: bit 2 and count 3 give
        // 0x07 shifted to 0x1C.
        if (bit + count <= 7) {
            merge(*at, ((0xFFu >> (8 - count)) << bit) & 0xFFu);
            return;
        }
        // Here bit + count is at least 8, so the run covers the rest of the byte and the
        // subtraction cannot wrap.
        if (bit != 0) {
            merge(*at, (0xFFu << bit) & 0xFFu);
            count -= 8 - bit;
            bit = 0;
            ++at;
            continue;
        }
        // The position is now byte-aligned with at least 8 bits left; the 0 to 7 bits that remain
        // afterwards end the loop or take the single-mask branch.
        const std::size_t whole = count / 8;
        std::memset(at, value != 0 ? 0xFF : 0x00, whole);
        at += whole;
        count %= 8;
    }
}

void signExtend(std::uint8_t* base, std::uint32_t position, std::uint32_t totalWidth, std::uint32_t fieldWidth)
{
    // Without this test a zero fieldWidth would take the sign from the bit before the field, and a
    // totalWidth below fieldWidth would wrap the fill count.
    if (fieldWidth == 0 || totalWidth < fieldWidth)
        return;
    // With position 4, fieldWidth 4 and totalWidth 12 the sign is bit 7 of the first byte, and
    // bits 8 to 15 are filled with it.
    const std::uint32_t top = position + fieldWidth - 1;
    const std::uint8_t sign = static_cast<std::uint8_t>((base[top / 8] >> (top % 8)) & 1);
    fillRange(base, position + fieldWidth, totalWidth - fieldWidth, sign);
}

void copyRange(const std::uint8_t* source, std::uint32_t sourcePosition, std::uint8_t* destination,
               std::uint32_t destinationPosition, std::uint32_t count, bool sourceHighToLow,
               bool destinationHighToLow)
{
    if (count == 0 || source == nullptr || destination == nullptr)
        return;
    source += sourcePosition / 8;
    destination += destinationPosition / 8;
    sourcePosition %= 8;
    destinationPosition %= 8;
    // Differing orders rule out the byte path only at a nonzero offset, where groups of 8 straddle
    // two bytes. On a byte boundary a full group is exactly one byte, whose value is the same in
    // either order.
    if (sourcePosition != destinationPosition || (sourcePosition != 0 && sourceHighToLow != destinationHighToLow)) {
        copyGroupsForward(source, sourcePosition, destination, destinationPosition, count, sourceHighToLow,
                          destinationHighToLow);
        return;
    }
    // Both runs start at the same bit of a byte, in the same order (or on a
    // byte boundary): head piece, whole bytes, tail piece.
    if (sourcePosition != 0) {
        // Offset 5 and count 20 split into a head of 3 bits, two whole bytes and a tail of 1 bit.
        const std::uint32_t head = 8 - sourcePosition < count ? 8 - sourcePosition : count;
        copyGroup(source, sourcePosition, destination, sourcePosition, head, sourceHighToLow, destinationHighToLow);
        count -= head;
        ++source;
        ++destination;
    }
    const std::size_t whole = count / 8;
    std::memcpy(destination, source, whole);
    if (const std::uint32_t tail = count % 8; tail != 0)
        copyGroup(source + whole, 0, destination + whole, 0, tail, sourceHighToLow, destinationHighToLow);
}

void moveRange(std::uint8_t* source, std::uint32_t sourcePosition, std::uint8_t* destination,
               std::uint32_t destinationPosition, std::uint32_t count)
{
    if (count == 0 || source == nullptr || destination == nullptr)
        return;
    source += sourcePosition / 8;
    destination += destinationPosition / 8;
    sourcePosition %= 8;
    destinationPosition %= 8;
    // Where the destination starts relative to the source, in bits.
    const std::ptrdiff_t ahead =
        (destination - source) * 8 + static_cast<std::ptrdiff_t>(destinationPosition) -
        static_cast<std::ptrdiff_t>(sourcePosition);
    if (ahead == 0)
        return;
    if (sourcePosition != destinationPosition) {
        // Group by group, from the end when the destination lies above the
        // source, so that no source bit is overwritten before it is read.
        if (ahead < 0)
            copyGroupsForward(source, sourcePosition, destination, destinationPosition, count, false, false);
        else
            copyGroupsBackward(source, sourcePosition, destination, destinationPosition, count);
        return;
    }
    // The offsets are equal and ahead is not 0, so the runs lie a whole number of bytes apart and
    // the body can be moved bytewise.
    const std::uint32_t head = sourcePosition == 0 ? 0 : (8 - sourcePosition < count ? 8 - sourcePosition : count);
    const std::size_t whole = (count - head) / 8;
    const std::uint32_t tail = (count - head) % 8;
    std::uint8_t* const sourceBody = source + (head != 0 ? 1 : 0);
    std::uint8_t* const destinationBody = destination + (head != 0 ? 1 : 0);
    // Moving down goes head, body, tail and moving up the reverse. When moving up by one byte, for
    // example, the head lands in the first source body byte, and the body's last byte lands on the
    // source tail, so each must have been read by then.
    if (ahead < 0) {
        if (head != 0)
            copyGroup(source, sourcePosition, destination, sourcePosition, head, false, false);
        std::memmove(destinationBody, sourceBody, whole);
        if (tail != 0)
            copyGroup(sourceBody + whole, 0, destinationBody + whole, 0, tail, false, false);
    } else {
        if (tail != 0)
            copyGroup(sourceBody + whole, 0, destinationBody + whole, 0, tail, false, false);
        std::memmove(destinationBody, sourceBody, whole);
        if (head != 0)
            copyGroup(source, sourcePosition, destination, sourcePosition, head, false, false);
    }
}

} // namespace Bit
