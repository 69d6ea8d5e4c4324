/*
 * Checks atoms that hold a Blob, a view of bits in a Bit::Buffer, and the bits that Blob, scalar
 * and empty atoms give through toBuffer. Copying a Blob atom or taking its buffer shares the bits,
 * so a write through one shows in the others. Scalars instead hand out a copy of their bytes,
 * lowest byte first. The helpers at the top turn byte lists into buffers and atoms and back, so
 * that contents can be compared as plain bytes.
 */
#include "Variant/Atom.h"

#include "Bit/Buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Lang::Atom;
using Bytes = std::vector<std::uint8_t>;

Bit::Buffer bufferOf(const Bytes& bytes)
{
    // fromBits takes its length in bits, hence the factor 8.
    return Bit::Buffer::fromBits(bytes.data(), static_cast<std::uint32_t>(bytes.size() * 8), 0);
}

Bytes bytesOf(const Bit::Buffer& buffer)
{
    const std::uint8_t* data = buffer.data();
    // The bit length is rounded up to whole bytes, so 12 bits would read as 2 bytes; a buffer
    // without data gives an empty list.
    return data ? Bytes(data, data + (buffer.length() + 7) / 8) : Bytes();
}

Atom blobOf(const Bytes& bytes)
{
    Atom atom;
    atom.setBlob(bufferOf(bytes));
    return atom;
}

TEST(AtomBlob, CopiesShareTheBits)
{
    Atom first = blobOf({0x00, 0x00});
    EXPECT_EQ(first.kind(), Atom::Blob);
    Atom second(first);
    Atom third;
    third = first;
    // The copy has a Buffer object of its own, though both look at the same bits.
    ASSERT_NE(second.blob(), first.blob());

    Bit::Buffer through = second.toBuffer();
    through.fillBits(0, 12, 1);
    // Bits are filled from the lowest of each byte: the first 8 give 0xFF, the other 4 give 0x0F.
    EXPECT_EQ(bytesOf(*first.blob()), (Bytes{0xFF, 0x0F}));
    EXPECT_EQ(bytesOf(*third.blob()), (Bytes{0xFF, 0x0F}));

    second.clear();
    EXPECT_EQ(bytesOf(*first.blob()), (Bytes{0xFF, 0x0F}));
}

TEST(AtomBlob, SetBlobKeepsTheViewAndMayTakeItsOwn)
{
    Bit::Buffer record = bufferOf({0x12, 0x34, 0x56});
    Atom atom;
    atom.setBlob(record.slice(8, 8, true));
    ASSERT_NE(atom.blob(), nullptr);
    EXPECT_EQ(atom.blob()->length(), 8u);
    EXPECT_EQ(atom.toString8(), "34");

    // The argument lives inside the atom being overwritten, so setBlob must take hold of it before
    // letting go of the old content.
    atom.setBlob(*atom.blob());
    EXPECT_EQ(atom.kind(), Atom::Blob);
    EXPECT_EQ(atom.toString8(), "34");

    // Bits 8 to 15 are the byte 0x34 that the slice covers, so the atom's text changes with the
    // record.
    record.fillBits(8, 8, 0);
    EXPECT_EQ(atom.toString8(), "00");

    atom.setInt32(1);
    EXPECT_EQ(atom.blob(), nullptr);
}

TEST(AtomBlob, TextIsHexadecimalBytes)
{
    Atom atom = blobOf({0x01, 0xAB});
    EXPECT_EQ(atom.toString8(), "01 AB");
    EXPECT_EQ(atom.toStringUtf16(), u"01 AB");
    Lang::StringUtf32 expected;
    for (char c : std::string("01 AB"))
        expected.push_back(static_cast<Char32>(c));
    EXPECT_EQ(atom.toStringUtf32(), expected);

    Atom text = atom.convert(Atom::String8);
    EXPECT_EQ(text.kind(), Atom::String8);
    EXPECT_STREQ(text.string8(), "01 AB");
    EXPECT_EQ(atom.convert(Atom::StringUtf16).kind(), Atom::StringUtf16);
    EXPECT_EQ(atom.convert(Atom::StringUtf32).kind(), Atom::StringUtf32);

    EXPECT_EQ(Atom().convert(Atom::Blob).kind(), Atom::Empty);
    EXPECT_EQ(blobOf({}).toString8(), "");
}

TEST(AtomKeyBits, ScalarsGiveTheirLittleEndianBytes)
{
    struct Case {
        Atom atom;
        Bytes bytes;
    };
    Atom truth;
    truth.setBool(true);
    const Case cases[] = {
        {truth, {0x01}},
        {Atom(std::int8_t(-1)), {0xFF}},
        {Atom(std::uint8_t(7)), {0x07}},
        {Atom('a'), {0x61}},
        {Atom(std::int16_t(0x1234)), {0x34, 0x12}},
        {Atom(std::uint16_t(0xABCD)), {0xCD, 0xAB}},
        {Atom(u'\x263A'), {0x3A, 0x26}},
        {Atom(0x01020304), {4, 3, 2, 1}},
        {Atom(0x01020304u), {4, 3, 2, 1}},
        {Atom(1.5f), {0x00, 0x00, 0xC0, 0x3F}},
        {Atom(static_cast<Char32>(0x1F600)), {0x00, 0xF6, 0x01, 0x00}},
        {Atom(std::int64_t(0x0102030405060708)), {8, 7, 6, 5, 4, 3, 2, 1}},
        {Atom(std::uint64_t(0x0102030405060708)), {8, 7, 6, 5, 4, 3, 2, 1}},
        {Atom(-2.0), {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
    };
    for (const Case& c : cases) {
        Bit::Buffer bits = c.atom.toBuffer();
        EXPECT_EQ(bits.length(), c.bytes.size() * 8) << "kind " << c.atom.kind();
        EXPECT_EQ(bytesOf(bits), c.bytes) << "kind " << c.atom.kind();
    }

    // A copy: changing the key bits leaves the atom alone.
    Atom number(std::int16_t(0x1234));
    Bit::Buffer bits = Lang::toBuffer(number);
    bits.fillBits(0, 16, 0);
    EXPECT_EQ(number.getInt16(), 0x1234);
}

TEST(AtomKeyBits, EmptyGivesNoBitsAndABlobItsView)
{
    EXPECT_EQ(Atom().toBuffer().length(), 0u);

    Atom blob = blobOf({0x0F, 0xF0});
    Bit::Buffer bits = blob.toBuffer();
    EXPECT_EQ(bits.length(), 16u);
    bits.fillBits(0, 16, 0);
    EXPECT_EQ(bytesOf(*blob.blob()), (Bytes{0x00, 0x00}));
}

} // namespace
