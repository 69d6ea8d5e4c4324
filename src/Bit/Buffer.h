#pragma once

// A window on a shared block of bits (Bit/SharedBuffer.h): a counted pointer to
// the block, a view offset and a view length, both in bits. A plain value of
// three words: copying shares the block, never the bits, and writes through
// one buffer are seen by every buffer viewing the same bits.
//
// Bit i of the window is bit (i % 8) of byte (i / 8) counted from the window's
// bit 0. The effective length L is count - view offset when the view length is
// toEnd, otherwise the smaller of the view length and count - view offset; a
// window whose offset lies beyond its block (another view shrank it) has
// length 0. Every operation clips to L and never reads or writes outside the
// block.
//
// Typed fields are placed in the window by the layouts of Bit/Unit.h, selected
// by flags: bit 0 high-to-low packing, bit 1 big-endian unit, bit 2 signed
// (sign extension). The unit is the value's own size: 8 to 64 bits, 32 for
// floats, 64 for doubles. The kernels get the window's first byte and the bit
// (start + view offset) % 8 + position, so positions inside that byte are read
// in the layout's own order.

#include "Bit/SharedBuffer.h"
#include "Lang/Strings.h"
#include "Lang/TypeName.h"
#include "Rc/Pointer.h"

#include <cstddef>
#include <cstdint>

namespace Bit {

class Buffer {
public:
    // A view length that follows the block's end; as a replaced width: the
    // same as the new width.
    static constexpr std::uint32_t toEnd = 0x0FFFFFFF;
    // A position of -1: the window's end (append); a text width of -1: the
    // text's own width, terminator included.
    static constexpr std::uint32_t atEnd = 0xFFFFFFFF;

    // A new empty owned block, offset 0, length toEnd.
    Buffer();

    // A view of the whole of block, offset 0, length toEnd: for owners that
    // make blocks of their own (a read-only one, say). A null block raises
    // Lang::NullPointerException on first use.
    explicit Buffer(Rc::Pointer<SharedBuffer> block);

    Buffer(const Buffer& other) = default;
    Buffer& operator=(const Buffer& other) = default;
    ~Buffer() = default;

    // Makes this buffer a view of outside memory: count bits from bit offset
    // of bytes, in a block that is not owned, cannot grow and has capacity
    // count. The caller keeps the memory alive while any buffer views it.
    void attach(std::uint8_t* bytes, std::uint32_t count, std::uint32_t offset);

    // A new buffer holding a copy of count bits from bit offset of bytes; count
    // 0 gives an empty buffer.
    static Buffer fromBits(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t offset);

    // The bits [offset, offset + n) of this window, n being 0 when offset > L
    // and otherwise the smaller of L - offset and length (toEnd: L - offset).
    // Shared: a fixed-length view of the same block. Not shared: a detached copy.
    Buffer slice(std::uint32_t offset, std::uint32_t length, bool share) const;

    // Exchanges blocks, view offsets and view lengths.
    void swap(Buffer& other) noexcept;

    // L.
    std::uint32_t length() const;

    // The window's first byte (null for a block without storage), for direct
    // reads of whole record bytes; the window's bit 0 lies at bit
    // (start + view offset) % 8 of it. A window beyond its block's end gives the
    // byte at that end. Read only: the block counts its writes (blockWrites),
    // which the set and fill calls make.
    const std::uint8_t* data() const { return firstByte(); }
    // The bit of data()'s byte at which the window's bit 0 lies (0 to 7), for
    // a window that starts inside its block.
    std::uint32_t dataBit() const { return firstBit() % 8; }

    // What the window's place in memory follows from: its block's storage
    // and length word and the view. While a buffer's window compares equal
    // to one taken before, its length(), data() and dataBit() are as they
    // were then, whatever views of the block did meanwhile.
    struct Window {
        const std::uint8_t* storage; // the block's first byte
        std::uint32_t blockLength;   // the block's length word
        std::uint32_t viewOffset;    // the view's first bit
        std::uint32_t viewLength;    // the view's length
        // Without a branch for each member: asked before every evaluation.
        friend bool operator==(const Window& a, const Window& b)
        {
            return ((a.storage == b.storage) & (a.blockLength == b.blockLength) & (a.viewOffset == b.viewOffset) &
                    (a.viewLength == b.viewLength)) != 0;
        }
    };
    Window window() const { return {m_shared->storage(), m_shared->lengthWord(), m_viewOffset, m_viewLength}; }

    // The writes made to the block so far (SharedBuffer::writes), plus one:
    // while they stay the same in an owned block, so do its bits. 0 for a
    // block that is not owned, whose memory its owner may change unseen.
    std::uint32_t blockWrites() const noexcept { return m_shared->owned() ? m_shared->writes() + 1 : 0; }

    // The window's block storage and length word (as window() gives them),
    // and for a window that starts inside its block its first byte (data()),
    // the bit of it the window starts at (dataBit()) and its length
    // (length()), all worked out at once; inside is false, and only the
    // storage and length word are set, for a window beyond its block's end.
    struct Place {
        const std::uint8_t* storage; // the block's first byte
        std::uint32_t blockLength;   // the block's length word
        bool inside;                 // the window starts inside its block
        std::uint32_t bit;           // the bit of first the window starts at
        std::uint32_t length;        // L
        const std::uint8_t* first;   // the window's first byte
    };
    Place place() const;

    // Typed writers: value at position (atEnd: L) as a field of width bits
    // under flags, in place of a run of replacedWidth bits (toEnd: width); the
    // bits behind a replaced run move by the difference. They return the bits
    // written, 0 when refused (nothing is changed then): a read-only block, a
    // block that cannot grow, a run beyond toEnd bits.
    // A width beyond the unit writes the value in the field's first unit-size
    // positions and 0s after it, or copies of the value's top bit under flag
    // bit 2. Under the two unit layouts (exactly one of flag bits 0 and 1, with
    // 16- to 64-bit values) a width beyond the unit is refused, and so is a
    // field whose bits would not all lie inside the window: before its start,
    // or, in a fixed-length window, past both its end and position + width; a
    // run of another width can be replaced there only by a field that is one
    // run of bits.
    std::uint32_t setUint8(std::uint8_t value, std::uint32_t position, std::uint32_t width, unsigned flags,
                           std::uint32_t replacedWidth);
    std::uint32_t setUint16(std::uint16_t value, std::uint32_t position, std::uint32_t width, unsigned flags,
                            std::uint32_t replacedWidth);
    std::uint32_t setUint32(std::uint32_t value, std::uint32_t position, std::uint32_t width, unsigned flags,
                            std::uint32_t replacedWidth);
    std::uint32_t setUint64(std::uint64_t value, std::uint32_t position, std::uint32_t width, unsigned flags,
                            std::uint32_t replacedWidth);

    // As the typed writers for the value's bit pattern; width must be 32 (64),
    // and under the unit layouts the position must be 0 (atEnd: an empty
    // window). No sign extension.
    std::uint32_t setFloat(float value, std::uint32_t position, std::uint32_t width, unsigned flags,
                           std::uint32_t replacedWidth);
    std::uint32_t setDouble(double value, std::uint32_t position, std::uint32_t width, unsigned flags,
                            std::uint32_t replacedWidth);

    // Writes the zero-terminated text, terminator included, as a run of width
    // bits (atEnd: the text's own width) at position, in place of replacedWidth
    // bits: a narrower run cuts the text, a wider one is padded with 0s. The
    // text's memory is copied in groups of 8 bits, each written in the bit
    // order of flag bit 0. Returns width, 0 for a null text or when refused.
    std::uint32_t setString8(const char* text, std::uint32_t position, std::uint32_t width, unsigned flags,
                             std::uint32_t replacedWidth);
    std::uint32_t setStringUtf16(const char16_t* text, std::uint32_t position, std::uint32_t width, unsigned flags,
                                 std::uint32_t replacedWidth);
    std::uint32_t setStringUtf32(const Char32* text, std::uint32_t position, std::uint32_t width, unsigned flags,
                                 std::uint32_t replacedWidth);

    // Typed readers: clear the destination, then read the field of width bits
    // at position, the width clipped to the window. They return the clipped
    // width (it may exceed the unit: only the unit is read), 0 when position
    // >= L. Under flag bit 2 a field narrower than the unit is sign-extended.
    // Under the unit layouts the bytes of a unit past the window's last byte
    // read as 0.
    std::uint32_t getUint8(std::uint8_t& destination, std::uint32_t position, std::uint32_t width,
                           unsigned flags) const;
    std::uint32_t getUint16(std::uint16_t& destination, std::uint32_t position, std::uint32_t width,
                            unsigned flags) const;
    std::uint32_t getUint32(std::uint32_t& destination, std::uint32_t position, std::uint32_t width,
                            unsigned flags) const;
    std::uint32_t getUint64(std::uint64_t& destination, std::uint32_t position, std::uint32_t width,
                            unsigned flags) const;

    // As the typed readers; width must be 32 (64), else 0 is returned. The
    // destination is cleared first. No sign extension.
    std::uint32_t getFloat(float& destination, std::uint32_t position, std::uint32_t width, unsigned flags) const;
    std::uint32_t getDouble(double& destination, std::uint32_t position, std::uint32_t width,
                            unsigned flags) const;

    // With a destination of capacity units: copies the window's bits position to
    // position + width - 1 (clipped to the window and to the capacity) into it
    // from its bit 0, and returns the bits copied; it neither clears nor
    // terminates the rest (at or past L only its first unit is set to 0).
    // Without one (null): the bits from position up to and including the first
    // unit that reads as 0, or to the window's end.
    std::uint32_t getString8(char* destination, std::size_t capacity, std::uint32_t position, std::uint32_t width,
                             unsigned flags) const;
    std::uint32_t getStringUtf16(char16_t* destination, std::size_t capacity, std::uint32_t position,
                                 std::uint32_t width, unsigned flags) const;
    std::uint32_t getStringUtf32(Char32* destination, std::size_t capacity, std::uint32_t position,
                                 std::uint32_t width, unsigned flags) const;

    // Sets (value != 0) or clears the window's bits offset to offset + count - 1,
    // the count clipped to the window; returns true. Throws Lang::Exception
    // "Attempted fill on read-only buffer" for a read-only block and
    // Lang::OutOfRangeException for the name "offset" when offset >= L.
    bool fillBits(std::uint32_t offset, std::uint32_t count, std::uint8_t value);

    // Makes the window hold a run of newWidth bits at position in place of the
    // replacedWidth bits there (toEnd: newWidth), opening or closing bits of the
    // block behind it; a run that reaches past the window's end makes the window
    // end exactly at position + newWidth. A fixed-length window changes its
    // length by the difference. Bits opened at the block's end are 0, bits opened
    // inside it keep what lay there. False when refused (nothing changed).
    bool replaceBits(std::uint32_t position, std::uint32_t replacedWidth, std::uint32_t newWidth);

    // The window's bits as text: mode 1 binary (each byte's bits from bit 0 to
    // bit 7 as "0" and "1", stopping after L bits), any other mode hexadecimal
    // (two upper-case digits a byte, ceil(L / 8) bytes); one blank between bytes.
    // The bytes are the window's own from its bit 0: in hexadecimal the last
    // byte of a byte-aligned window shows the block's bits behind the window
    // too, that of a window starting inside a byte shows 0s there.
    Lang::String toString8(int mode) const;

    // A new buffer holding the bytes that a zero-terminated text of
    // blank-separated byte tokens lists, byte i from token i: binary digits
    // when the first token is 8 units long, else hexadecimal digits; a token
    // that reads as no number gives 0xFF (Bit/ByteTokens.h). An empty text
    // gives an empty buffer. REQUIRES: text is not null.
    static Buffer fromText(const char* text);
    static Buffer fromText(const char16_t* text);
    static Buffer fromText(const Char32* text);

private:
    std::uint8_t* firstByte() const; // data(), for the writes that count themselves

    template <class Value>
    std::uint32_t setUnit(Value value, std::uint32_t position, std::uint32_t width, unsigned flags,
                          std::uint32_t replacedWidth);
    template <class Value>
    std::uint32_t setInUnits(Value value, std::uint32_t position, std::uint32_t width, unsigned flags,
                             std::uint32_t replacedWidth);
    template <class Value>
    std::uint32_t getUnit(Value& destination, std::uint32_t position, std::uint32_t width, unsigned flags) const;
    template <class Unit>
    std::uint32_t setText(const Unit* text, std::uint32_t position, std::uint32_t width, unsigned flags,
                          std::uint32_t replacedWidth);
    template <class Unit>
    std::uint32_t getText(Unit* destination, std::size_t capacity, std::uint32_t position, std::uint32_t width,
                          unsigned flags) const;

    // The window's first bit counted from the block's storage.
    std::uint32_t firstBit() const;

    Rc::Pointer<SharedBuffer> m_shared; // the viewed block, never null once constructed
    std::uint32_t m_viewOffset;         // first bit of the window, from the block's bit 0
    std::uint32_t m_viewLength;         // bits in the window; toEnd: to the block's end
};

// Inline: record readers ask for them on every value they read.
inline std::uint32_t Buffer::length() const
{
    const std::uint32_t count = m_shared->count();
    if (m_viewOffset > count)
        return 0;
    const std::uint32_t rest = count - m_viewOffset;
    return m_viewLength == toEnd || m_viewLength > rest ? rest : m_viewLength;
}

inline std::uint32_t Buffer::firstBit() const { return m_shared->start() + m_viewOffset; }

inline std::uint8_t* Buffer::firstByte() const
{
    std::uint8_t* storage = m_shared->storage();
    if (storage == nullptr)
        return nullptr;
    // A window beyond its block's end points at that end.
    const std::uint32_t count = m_shared->count();
    const std::uint32_t first = m_shared->start() + (m_viewOffset < count ? m_viewOffset : count);
    return storage + first / 8;
}

inline Buffer::Place Buffer::place() const
{
    const SharedBuffer& block = *m_shared;
    Place place;
    place.storage = block.storage();
    place.blockLength = block.lengthWord();
    const std::uint32_t count = block.count();
    place.inside = m_viewOffset <= count;
    if (!place.inside)
        return place;
    // A view length of toEnd is at least the rest, as every count is.
    static_assert(toEnd >= SharedBuffer::maxBits);
    const std::uint32_t rest = count - m_viewOffset;
    place.length = m_viewLength < rest ? m_viewLength : rest;
    const std::uint32_t first = block.start() + m_viewOffset;
    place.bit = first % 8;
    // A block without storage holds no bits (count 0): first / 8 is 0 then.
    place.first = place.storage + first / 8;
    return place;
}

LANG_TYPE_NAME(Buffer, "class Bit::Buffer")

} // namespace Bit
