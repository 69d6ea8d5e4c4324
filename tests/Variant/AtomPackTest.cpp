/*
 * Exercises Atom::pack, which writes an atom's value into a bit buffer, and Atom::unpack, which
 * reads a field back as a requested kind. Both take an offset and a width in bits and flags, where
 * 4 is the signed flag; pack also takes the width of the old run it replaces. The result is a
 * count of bits, 0 when nothing was written or read. Values lie in the buffer with their low byte
 * first.
 */
#include "Variant/Atom.h"

#include "Bit/Buffer.h"
#include "Lang/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lang::Atom;
using Bytes = std::vector<std::uint8_t>;

// As pack's offset this appends, and as its width it picks the natural width of the value. As
// unpack's width it lets a text run to its terminator or the window's end, and a Blob to the end.
constexpr std::uint32_t atEnd = Bit::Buffer::atEnd;
// Passed as pack's last argument in the calls that append or write nothing; calls that overwrite a
// field state the replaced width outright.
constexpr std::uint32_t sameWidth = Bit::Buffer::toEnd;

Bit::Buffer bufferOf(const Bytes& bytes)
{
    return Bit::Buffer::fromBits(bytes.data(), static_cast<std::uint32_t>(bytes.size() * 8), 0);
}

Bytes bytesOf(const Bit::Buffer& buffer)
{
    const std::uint8_t* data = buffer.data();
    // A partly filled last byte counts as a whole one: 12 bits give (12 + 7) / 8 = 2 bytes. Null
    // data gives an empty list.
    return data ? Bytes(data, data + (buffer.length() + 7) / 8) : Bytes();
}

Atom boolean(bool value)
{
    Atom atom;
    atom.setBool(value);
    return atom;
}

Lang::StringUtf32 u32(const char* ascii)
{
    Lang::StringUtf32 text;
    for (; *ascii; ++ascii)
        text.push_back(static_cast<Char32>(*ascii));
    return text;
}

TEST(AtomPack, Int16IntoAWritableFieldAndBack)
{
    Bit::Buffer record = bufferOf({0, 0});
    EXPECT_EQ(Atom(std::int16_t(0x1234)).pack(record, 0, atEnd, 0, 16), 16u);
    EXPECT_EQ(bytesOf(record), (Bytes{0x34, 0x12}));

    Atom back;
    EXPECT_EQ(back.unpack(Atom::Int16, record, 0, 16, 0), 16u);
    EXPECT_EQ(back.kind(), Atom::Int16);
    EXPECT_EQ(back.getInt16(), 0x1234);
}

// Every packable kind with its default width, appended to an empty buffer,
// then read back as the same kind.
TEST(AtomPack, DefaultWidthsAndBytesOfEveryKind)
{
    struct Case {
        Atom atom;
        std::uint32_t bits;
        Bytes bytes;
    };
    // The float 1.5 has the bits 0x3FC00000, so its bytes end in C0 3F; the double -2.0 has
    // 0xC000000000000000, where the last byte alone is not zero.
    const Case cases[] = {
        {boolean(true), 8, {0x01}},
        {Atom(std::int8_t(-2)), 8, {0xFE}},
        {Atom(std::int16_t(-2)), 16, {0xFE, 0xFF}},
        {Atom(0x12345678), 32, {0x78, 0x56, 0x34, 0x12}},
        {Atom(std::int64_t(-2)), 64, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {Atom(std::uint8_t(0xAB)), 8, {0xAB}},
        {Atom(std::uint16_t(0xABCD)), 16, {0xCD, 0xAB}},
        {Atom(0xDEADBEEFu), 32, {0xEF, 0xBE, 0xAD, 0xDE}},
        {Atom(std::uint64_t(0x0102030405060708)), 64, {8, 7, 6, 5, 4, 3, 2, 1}},
        {Atom('\xE9'), 8, {0xE9}},
        {Atom(u'\x263A'), 16, {0x3A, 0x26}},
        {Atom(1.5f), 32, {0x00, 0x00, 0xC0, 0x3F}},
        {Atom(-2.0), 64, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
        {Atom(static_cast<Char32>(0x1F600)), 32, {0x00, 0xF6, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.atom.kind());
        Bit::Buffer buffer;
        EXPECT_EQ(c.atom.pack(buffer, atEnd, atEnd, 0, sameWidth), c.bits);
        EXPECT_EQ(buffer.length(), c.bits);
        EXPECT_EQ(bytesOf(buffer), c.bytes);

        Atom back;
        EXPECT_EQ(back.unpack(c.atom.kind(), buffer, 0, c.bits, 0), c.bits);
        EXPECT_EQ(back.kind(), c.atom.kind());
        // Comparing 64 payload bits also catches stray bits above a narrow value: an Int8 of -2
        // must come back as 0xFE with zeros above it.
        EXPECT_EQ(back.payloadAs<std::uint64_t>(), c.atom.payloadAs<std::uint64_t>());
    }
}

// Bool, Char8 and Char16 are written as 32-bit values, the 8- and 16-bit
// integers as their own unit, whose bits beyond it follow the signed flag.
TEST(AtomPack, WiderFieldsFollowTheWriterOfTheKind)
{
    struct Case {
        Atom atom;
        unsigned flags;
        Bytes bytes;
    };
    // Char8 0xFF is widened as -1, so its second byte is FF even without the flag, while Int8 -1
    // needs the flag for that. The flag copies the top bit for an unsigned kind as well: Uint8
    // 0x80 becomes 80 FF.
    const Case cases[] = {
        {Atom('\xFF'), 0, {0xFF, 0xFF}},
        {Atom('\x7F'), 0, {0x7F, 0x00}},
        {Atom(std::int8_t(-1)), 0, {0xFF, 0x00}},
        {Atom(std::int8_t(-1)), 4, {0xFF, 0xFF}},
        {Atom(std::uint8_t(0x80)), 4, {0x80, 0xFF}},
        {boolean(true), 0, {0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.atom.kind() << " flags " << c.flags);
        Bit::Buffer buffer;
        EXPECT_EQ(c.atom.pack(buffer, atEnd, 16, c.flags, sameWidth), 16u);
        EXPECT_EQ(bytesOf(buffer), c.bytes);
    }

    // Char16 widens with zeros, which leaves the third byte 00; Int16 -1 under the signed flag
    // fills it with ones.
    Bit::Buffer wide;
    EXPECT_EQ(Atom(u'\xFFFF').pack(wide, atEnd, 24, 0, sameWidth), 24u);
    EXPECT_EQ(bytesOf(wide), (Bytes{0xFF, 0xFF, 0x00}));
    Bit::Buffer wider;
    EXPECT_EQ(Atom(std::int16_t(-1)).pack(wider, atEnd, 24, 4, sameWidth), 24u);
    EXPECT_EQ(bytesOf(wider), (Bytes{0xFF, 0xFF, 0xFF}));
}

TEST(AtomPack, NarrowFieldInsideAByteAndReplacedWidth)
{
    // Bits count from the low end of a byte: 5 at bit 3 is 5 << 3 = 0x28, and the second byte
    // stays as it was.
    Bit::Buffer record = bufferOf({0x00, 0xAA});
    EXPECT_EQ(Atom(std::uint8_t(5)).pack(record, 3, 3, 0, 3), 3u);
    EXPECT_EQ(bytesOf(record), (Bytes{0x28, 0xAA}));

    // A wider run in place of the first byte moves the bits behind it.
    EXPECT_EQ(Atom(std::uint16_t(0x1234)).pack(record, 0, atEnd, 0, 8), 16u);
    EXPECT_EQ(bytesOf(record), (Bytes{0x34, 0x12, 0xAA}));
}

TEST(AtomPack, TextsWithTheirTerminatorOrCut)
{
    // Natural widths include the terminator: "AB" takes 3 x 8 = 24 bits, the UTF-16 text 3 x 16 =
    // 48 and the UTF-32 text 2 x 32 = 64. A width of 40 is filled up with zero bytes.
    Bit::Buffer narrow;
    EXPECT_EQ(Atom("AB").pack(narrow, atEnd, atEnd, 0, sameWidth), 24u);
    EXPECT_EQ(bytesOf(narrow), (Bytes{0x41, 0x42, 0x00}));

    Bit::Buffer padded;
    EXPECT_EQ(Atom("AB").pack(padded, atEnd, 40, 0, sameWidth), 40u);
    EXPECT_EQ(bytesOf(padded), (Bytes{0x41, 0x42, 0x00, 0x00, 0x00}));

    Bit::Buffer wide;
    EXPECT_EQ(Atom(u"A\x263A").pack(wide, atEnd, atEnd, 0, sameWidth), 48u);
    EXPECT_EQ(bytesOf(wide), (Bytes{0x41, 0x00, 0x3A, 0x26, 0x00, 0x00}));

    Bit::Buffer wider;
    EXPECT_EQ(Atom(u32("A")).pack(wider, atEnd, atEnd, 0, sameWidth), 64u);
    EXPECT_EQ(bytesOf(wider), (Bytes{0x41, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(AtomPack, NothingIsWrittenForEmptyNullTextOrRefusedFloat)
{
    const Bytes original = {0x12, 0x34, 0x56, 0x78};
    const Atom refused[] = {
        Atom(),
        Atom(static_cast<const char*>(nullptr)),
        Atom(static_cast<const char16_t*>(nullptr)),
        Atom(static_cast<const Char32*>(nullptr)),
    };
    // Overwriting and appending are both tried, since the first could remove the replaced bits and
    // the second could lengthen the record.
    for (const Atom& atom : refused) {
        Bit::Buffer record = bufferOf(original);
        EXPECT_EQ(atom.pack(record, 0, atEnd, 0, sameWidth), 0u) << "kind " << atom.kind();
        EXPECT_EQ(atom.pack(record, atEnd, 8, 0, sameWidth), 0u) << "kind " << atom.kind();
        EXPECT_EQ(bytesOf(record), original);
        EXPECT_EQ(record.length(), 32u);
    }

    Bit::Buffer record = bufferOf(original);
    // A floating value is not cut to a shorter field: 16 bits for a Float and 32 for a Double are
    // refused.
    EXPECT_EQ(Atom(1.0f).pack(record, 0, 16, 0, sameWidth), 0u);
    EXPECT_EQ(Atom(1.0).pack(record, 0, 32, 0, sameWidth), 0u);
    EXPECT_EQ(bytesOf(record), original);
}

TEST(AtomPack, BlobCannotBePacked)
{
    Atom blob;
    blob.setBlob(bufferOf({0x01}));
    Bit::Buffer record;
    try {
        blob.pack(record, 0, atEnd, 0, sameWidth);
        FAIL() << "no exception";
    } catch (const Lang::Exception& e) {
        EXPECT_STREQ(e.what(), "Attempted to pack invalid Atom");
        // What stands between the opening and the closing bracket is left out of the comparison.
        // The size check has to come before the subtraction, which would wrap round for a shorter
        // string.
        const std::string& location = e.location();
        EXPECT_EQ(location.rfind("src/Variant/Atom.cpp(", 0), 0u) << location;
        const std::string function = ") : Lang::invalidPack";
        ASSERT_GE(location.size(), function.size());
        EXPECT_EQ(location.substr(location.size() - function.size()), function) << location;
    }
    EXPECT_EQ(record.length(), 0u);
    EXPECT_THROW(Lang::invalidPack(), Lang::Exception);
}

TEST(AtomUnpack, KindBeyondTheKindsLeavesTheAtom)
{
    Bit::Buffer record = bufferOf({0x01, 0x02});
    Atom atom("kept");
    // An unknown kind is turned down before the atom is touched, so the old text survives. A known
    // scalar or text kind read past the end clears the atom instead.
    for (std::uint32_t kind : {18u, 0xFFFFFFFFu, 1000u}) {
        EXPECT_EQ(atom.unpack(kind, record, 0, 8, 0), 0u) << kind;
        EXPECT_EQ(atom.kind(), Atom::String8);
        EXPECT_STREQ(atom.string8(), "kept");
    }
    EXPECT_EQ(atom.unpack(static_cast<std::uint32_t>(Atom::Empty), record, 0, 8, 0), 0u);
    EXPECT_STREQ(atom.string8(), "kept");
}

TEST(AtomUnpack, BoolKeepsTheByteItRead)
{
    Bit::Buffer record = bufferOf({0x02});
    Atom atom;
    EXPECT_EQ(atom.unpack(Atom::Bool, record, 0, 8, 0), 8u);
    EXPECT_EQ(atom.kind(), Atom::Bool);
    // The payload stays 2 instead of becoming 1, so two Bool atoms can both be true and still
    // differ in a comparison of payload bits.
    EXPECT_EQ(atom.payloadAs<std::uint64_t>(), 2u);
    EXPECT_TRUE(atom.getBool());

    Atom copy = atom;
    EXPECT_EQ(copy.payloadAs<std::uint8_t>(), 2u);
}

// A field narrower than its kind reads into a zero payload, sign-extended
// only under the signed flag.
TEST(AtomUnpack, NarrowFieldsAndSignExtension)
{
    // Bits 4 to 7 of 0xF0 are 1111, which is 15 without the flag and -1 with it. The extension
    // stops at the kind's width: the payload is 0xFF for Int8 and 0xFFFFFFFF for Int32. Reusing
    // one atom also shows that old payload bits are cleared, as when 0xFFFFFFFF gives way to
    // 0xFFF.
    Bit::Buffer record = bufferOf({0xF0, 0xFF});
    Atom atom;
    EXPECT_EQ(atom.unpack(Atom::Int8, record, 4, 4, 0), 4u);
    EXPECT_EQ(atom.getInt8(), 15);
    EXPECT_EQ(atom.unpack(Atom::Int8, record, 4, 4, 4), 4u);
    EXPECT_EQ(atom.getInt8(), -1);
    EXPECT_EQ(atom.payloadAs<std::uint64_t>(), 0xFFu);

    EXPECT_EQ(atom.unpack(Atom::Int32, record, 4, 12, 4), 12u);
    EXPECT_EQ(atom.getInt32(), -1);
    EXPECT_EQ(atom.payloadAs<std::uint64_t>(), 0xFFFFFFFFu);
    EXPECT_EQ(atom.unpack(Atom::Uint64, record, 4, 12, 0), 12u);
    EXPECT_EQ(atom.getUint64(), 0xFFFu);

    // A field that runs past the window reads what there is.
    EXPECT_EQ(atom.unpack(Atom::Uint16, record, 8, 16, 0), 8u);
    EXPECT_EQ(atom.getUint16(), 0xFFu);
}

TEST(AtomUnpack, NarrowTextUpToItsTerminatorOrWidth)
{
    Bit::Buffer record = bufferOf({0x41, 0x42, 0x00, 0x43});
    Atom atom;
    // The 24 bits include the terminator, so a following field would start at the byte 0x43. The
    // width of 16 below stops before the terminator, and the text still comes out properly ended.
    EXPECT_EQ(atom.unpack(Atom::String8, record, 0, atEnd, 0), 24u);
    EXPECT_EQ(atom.kind(), Atom::String8);
    EXPECT_STREQ(atom.string8(), "AB");

    EXPECT_EQ(atom.unpack(Atom::String8, record, 0, 16, 0), 16u);
    EXPECT_STREQ(atom.string8(), "AB");

    // Without a terminator in the window, the text ends with it.
    Bit::Buffer open = bufferOf({0x41, 0x42});
    EXPECT_EQ(atom.unpack(Atom::String8, open, 0, atEnd, 0), 16u);
    EXPECT_STREQ(atom.string8(), "AB");
    EXPECT_EQ(atom.unpack(Atom::String8, open, 8, atEnd, 0), 8u);
    EXPECT_STREQ(atom.string8(), "B");

    // A width far beyond the window reads what there is.
    EXPECT_EQ(atom.unpack(Atom::String8, open, 0, 0x0FFFFFFE, 0), 16u);
    EXPECT_STREQ(atom.string8(), "AB");
}

TEST(AtomUnpack, WideTextsRoundTrip)
{
    Bit::Buffer record;
    // Four units and a terminator make 5 x 16 = 80 bits, with the surrogate pair D83D DE00 kept as
    // two units. The UTF-32 text holds that character in one unit and takes 3 x 32 = 96 bits. It
    // starts at bit 80, so the reads below depend on both packs having succeeded.
    const Lang::StringUtf16 wide = u"\x263A\xD83D\xDE00!";
    ASSERT_EQ(Atom(wide).pack(record, atEnd, atEnd, 0, sameWidth), 80u);
    Lang::StringUtf32 wider = u32("x");
    wider.push_back(static_cast<Char32>(0x1F600));
    ASSERT_EQ(Atom(wider).pack(record, atEnd, atEnd, 0, sameWidth), 96u);

    Atom atom;
    EXPECT_EQ(atom.unpack(Atom::StringUtf16, record, 0, atEnd, 0), 80u);
    EXPECT_EQ(atom.kind(), Atom::StringUtf16);
    EXPECT_EQ(atom.toStringUtf16(), wide);
    EXPECT_EQ(atom.unpack(Atom::StringUtf32, record, 80, atEnd, 0), 96u);
    EXPECT_EQ(atom.kind(), Atom::StringUtf32);
    EXPECT_EQ(atom.toStringUtf32(), wider);
}

TEST(AtomUnpack, AtOrPastTheEndGivesNothingForScalarsAndTexts)
{
    // The record is 16 bits long, so offset 16 is the first with nothing to read. The atoms start
    // out with a text to show that such a read drops the old value.
    Bit::Buffer record = bufferOf({0x41, 0x42});
    for (std::uint32_t kind = 0; kind <= Atom::StringUtf32; ++kind) {
        if (kind == Atom::Blob)
            continue;
        for (std::uint32_t offset : {16u, 17u, 1000u}) {
            Atom atom("old value");
            const std::uint32_t width = kind == Atom::Double || kind == Atom::Int64 || kind == Atom::Uint64 ? 64
                                        : kind >= Atom::String8                                        ? atEnd
                                                                                                       : 32;
            EXPECT_EQ(atom.unpack(kind, record, offset, width, 0), 0u) << "kind " << kind << " offset " << offset;
            EXPECT_EQ(atom.kind(), Atom::Empty);
            EXPECT_EQ(atom.payloadAs<std::uint64_t>(), 0u);
        }
    }
}

TEST(AtomUnpack, BlobViewsTheRecordBits)
{
    Bit::Buffer record = bufferOf({0x00, 0x00});
    Atom atom;
    EXPECT_EQ(atom.unpack(Atom::Blob, record, 4, 12, 0), 12u);
    EXPECT_EQ(atom.kind(), Atom::Blob);
    ASSERT_NE(atom.blob(), nullptr);
    EXPECT_EQ(atom.blob()->length(), 12u);

    // Filling the record after the unpack shows that the Blob shares its bits: the 12 set bits
    // read as 0x0FFF. The 16-bit read returns 12, the length of the view.
    record.fillBits(4, 12, 1);
    std::uint16_t value = 0;
    EXPECT_EQ(atom.blob()->getUint16(value, 0, 16, 0), 12u);
    EXPECT_EQ(value, 0x0FFFu);

    // To the window's end; the width comes back as given.
    EXPECT_EQ(atom.unpack(Atom::Blob, record, 8, atEnd, 0), atEnd);
    EXPECT_EQ(atom.blob()->length(), 8u);
}

// A Blob atom may read a field out of its own bits into itself: the view it
// reads from outlives the clearing of the atom.
TEST(AtomUnpack, FromTheAtomsOwnBlob)
{
    Atom atom;
    atom.setBlob(bufferOf({0x34, 0x12, 'A', 0x00}));
    // The 24 bits from bit 8 are 12 41 00 and become the atom's new Blob. Offsets now count from
    // the start of that view, so the next read finds 'A' at bit 8.
    EXPECT_EQ(atom.unpack(Atom::Blob, *atom.blob(), 8, 24, 0), 24u);
    ASSERT_EQ(atom.kind(), Atom::Blob);
    EXPECT_EQ(bytesOf(atom.blob()->slice(0, 8, false)), Bytes{0x12});

    EXPECT_EQ(atom.unpack(Atom::String8, *atom.blob(), 8, atEnd, 0), 16u);
    EXPECT_STREQ(atom.string8(), "A");

    // The read above turned the atom into a String8, so it needs a new Blob before blob() can be
    // read from again.
    atom.setBlob(bufferOf({0x34, 0x12}));
    EXPECT_EQ(atom.unpack(Atom::Int16, *atom.blob(), 0, 16, 0), 16u);
    EXPECT_EQ(atom.getInt16(), 0x1234);
}

} // namespace
