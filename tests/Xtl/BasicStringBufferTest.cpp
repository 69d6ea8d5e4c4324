/*
 * Drives the string buffer behind the Xtl streams through its virtual operations and checks what
 * is stored, what is returned and where the read and write positions end up. ProbeBuffer makes the
 * protected operations public, and the typed fixture runs each of its tests for the three
 * encodings, converting ASCII literals to their unit type. The open mode given to the constructor
 * decides most outcomes: out allows writing, in allows reading, binary turns off line end
 * translation and app keeps writes at the end.
 */
#include "Xtl/BasicStringBuffer.h"

#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::ios_base;

// Exposes the virtual operations so that they can be called one by one.
template <class E>
struct ProbeBuffer : Xtl::BasicStringBuffer<E> {
    using Base = Xtl::BasicStringBuffer<E>;
    using Base::Base;
    using Base::overflow;
    using Base::pbackfail;
    using Base::seekoff;
    using Base::uflow;
    using Base::underflow;
    using Base::xsputn;
};

template <class E>
class BasicStringBufferTest : public ::testing::Test {
protected:
    using Buffer = ProbeBuffer<E>;
    using Unit = typename E::Unit;
    using Traits = std::char_traits<Unit>;
    using Text = typename Buffer::Text;

    // The units of an ASCII text.
    static Text units(const std::string& ascii)
    {
        // A cast for each unit is enough because ASCII characters have the same values in all
        // three encodings.
        Text text;
        for (char c : ascii)
            text.push_back(static_cast<Unit>(c));
        return text;
    }

    // Units are compared as int_type, the type the operations return. For char the conversion goes
    // through unsigned char, so the value is not negative.
    static typename Traits::int_type unit(char c) { return Traits::to_int_type(static_cast<Unit>(c)); }
    static typename Traits::int_type eof() { return Traits::eof(); }

    // Writes text unit by unit through overflow.
    static void putEach(Buffer& buffer, const std::string& ascii)
    {
        // overflow is called even where sputc would have stored the unit by itself. A carriage
        // return that text mode drops still counts as written, so the unit comes back for it as
        // well.
        for (char c : ascii)
            EXPECT_EQ(buffer.overflow(unit(c)), unit(c));
    }

    // An offset of 0 from the current position moves nothing and so reports the position. Each
    // helper names one direction only, since a seek from the current position fails when both are
    // given.
    static std::streamoff readPosition(Buffer& buffer) { return buffer.pubseekoff(0, ios_base::cur, ios_base::in); }
    static std::streamoff writePosition(Buffer& buffer)
    {
        return buffer.pubseekoff(0, ios_base::cur, ios_base::out);
    }
};

using Policies = ::testing::Types<Lang::Platform::Windows1252, Lang::Platform::Utf16, Lang::Platform::Utf32>;
TYPED_TEST_SUITE(BasicStringBufferTest, Policies);

TYPED_TEST(BasicStringBufferTest, TextModeTranslatesLineEnds)
{
    // Text mode drops each carriage return and writes each line feed as a pair. So "\r\n" comes
    // out as it went in, and "\n\r\r" is stored as "\r\n" because the two trailing returns vanish.
    const struct {
        std::string written;
        std::string stored;
    } cases[] = {
        {"a\nb", "a\r\nb"}, {"\r\n", "\r\n"}, {"\r", ""}, {"a\rb", "ab"}, {"\n\n", "\r\n\r\n"}, {"\n\r\r", "\r\n"},
    };
    for (const auto& c : cases) {
        typename TestFixture::Buffer byUnit(ios_base::out);
        TestFixture::putEach(byUnit, c.written);
        EXPECT_EQ(byUnit.str(), TestFixture::units(c.stored)) << c.written;

        typename TestFixture::Buffer byBlock(ios_base::out);
        const auto text = TestFixture::units(c.written);
        // The count returned is of units taken, not stored: for "a\nb" it is 3 although four units
        // end up in the buffer.
        EXPECT_EQ(byBlock.xsputn(text.data(), static_cast<std::streamsize>(text.size())),
                  static_cast<std::streamsize>(text.size()));
        EXPECT_EQ(byBlock.str(), TestFixture::units(c.stored)) << c.written;
    }
}

TYPED_TEST(BasicStringBufferTest, BinaryModeStoresUnitsUnchanged)
{
    for (const std::string written : {"a\nb", "\r\n", "\r"}) {
        typename TestFixture::Buffer byUnit(ios_base::out | ios_base::binary);
        TestFixture::putEach(byUnit, written);
        EXPECT_EQ(byUnit.str(), TestFixture::units(written));

        typename TestFixture::Buffer byBlock(ios_base::out | ios_base::binary);
        const auto text = TestFixture::units(written);
        byBlock.xsputn(text.data(), static_cast<std::streamsize>(text.size()));
        EXPECT_EQ(byBlock.str(), text);
    }
}

TYPED_TEST(BasicStringBufferTest, OverflowWithoutOutOrOfEndOfFile)
{
    typename TestFixture::Buffer readOnly(ios_base::in);
    // Without out, single writes report end of file and blocks report 0 units taken; the text
    // stays empty.
    EXPECT_EQ(readOnly.overflow(TestFixture::unit('a')), TestFixture::eof());
    const auto text = TestFixture::units("ab");
    EXPECT_EQ(readOnly.xsputn(text.data(), 2), 0);
    EXPECT_TRUE(readOnly.str().empty());

    typename TestFixture::Buffer writable(ios_base::out);
    // Passing end of file to overflow asks for no unit to be written. It succeeds, which is shown
    // by a return other than end of file, and stores nothing.
    EXPECT_EQ(writable.overflow(TestFixture::eof()), 0);
    EXPECT_TRUE(writable.str().empty());
}

// After a seek to 0, text mode overwrites from there; append mode still
// writes at the end.
TYPED_TEST(BasicStringBufferTest, WritingAfterASeekOverwritesUnlessAppending)
{
    // Both rows write "abcd", seek to 0 and write "XY" and then "123". Without app, XY replaces ab
    // and the position is 2, so 123 replaces cd and adds one unit. With app, the text grows to six
    // and then nine units.
    const struct {
        ios_base::openmode mode;
        std::string afterXY;
        std::streamoff writePosition;
        std::string after123;
    } cases[] = {
        {ios_base::in | ios_base::out, "XYcd", 2, "XY123"},
        {ios_base::out | ios_base::app, "abcdXY", 6, "abcdXY123"},
    };
    for (const auto& c : cases) {
        typename TestFixture::Buffer buffer(c.mode);
        TestFixture::putEach(buffer, "abcd");
        // The seek itself succeeds in append mode too; only the next write goes back to the end.
        EXPECT_EQ(buffer.pubseekoff(0, ios_base::beg, ios_base::out), 0);
        TestFixture::putEach(buffer, "XY");
        EXPECT_EQ(buffer.str(), TestFixture::units(c.afterXY));
        EXPECT_EQ(TestFixture::writePosition(buffer), c.writePosition);
        TestFixture::putEach(buffer, "123");
        EXPECT_EQ(buffer.str(), TestFixture::units(c.after123));
    }
}

TYPED_TEST(BasicStringBufferTest, SeekRules)
{
    typename TestFixture::Buffer buffer(ios_base::in | ios_base::out);
    TestFixture::putEach(buffer, "abcd");
    const auto both = ios_base::in | ios_base::out;
    // The two positions are set apart, to 1 and 3, so that a failed seek that moved either one, or
    // mixed them up, would show.
    EXPECT_EQ(buffer.pubseekoff(1, ios_base::beg, ios_base::in), 1);
    EXPECT_EQ(buffer.pubseekoff(3, ios_base::beg, ios_base::out), 3);

    // The text has four units, so the targets 5 and -1 lie outside it, whether counted from the
    // start, the end or the current positions 1 and 3. The other two rows fail for their
    // arguments: both directions at once from the current position, and a mode that names neither
    // direction.
    const struct {
        std::streamoff offset;
        ios_base::seekdir direction;
        ios_base::openmode which;
    } failing[] = {
        {1, ios_base::end, ios_base::out},  {5, ios_base::beg, ios_base::in},   {-1, ios_base::beg, both},
        {0, ios_base::cur, both},           {-2, ios_base::cur, ios_base::in},  {2, ios_base::cur, ios_base::out},
        {-5, ios_base::end, ios_base::in},  {0, ios_base::beg, ios_base::app},
    };
    for (const auto& f : failing) {
        // The offset is converted to the message only to find the row; the two checks that follow
        // prove that failure leaves both positions alone.
        EXPECT_EQ(buffer.pubseekoff(f.offset, f.direction, f.which), std::streamoff(-1)) << f.offset;
        EXPECT_EQ(TestFixture::readPosition(buffer), 1);
        EXPECT_EQ(TestFixture::writePosition(buffer), 3);
    }

    EXPECT_EQ(buffer.pubseekoff(-1, ios_base::cur, ios_base::in), 0);
    // 3 + 1 gives 4, one past the last unit, which is a valid position.
    EXPECT_EQ(buffer.pubseekoff(1, ios_base::cur, ios_base::out), 4);
    // Seeking both directions together is allowed from the beginning or the end: 4 - 4 puts both
    // at 0.
    EXPECT_EQ(buffer.pubseekoff(-4, ios_base::end, both), 0);
    EXPECT_EQ(TestFixture::writePosition(buffer), 0);
    EXPECT_EQ(buffer.pubseekoff(-1, ios_base::end, ios_base::in), 3);
    EXPECT_EQ(buffer.pubseekpos(2, ios_base::in), 2);
    EXPECT_EQ(TestFixture::readPosition(buffer), 2);
    EXPECT_EQ(buffer.pubseekpos(4, both), 4);
}

TYPED_TEST(BasicStringBufferTest, ReadingAndPuttingBack)
{
    typename TestFixture::Buffer buffer(ios_base::in | ios_base::out);
    TestFixture::putEach(buffer, "ab");
    EXPECT_EQ(buffer.pbackfail(TestFixture::unit('x')), TestFixture::eof()); // nothing read yet
    // underflow shows the next unit without taking it, so uflow then returns the same one.
    EXPECT_EQ(buffer.underflow(), TestFixture::unit('a'));
    EXPECT_EQ(buffer.uflow(), TestFixture::unit('a'));
    // Putting back end of file fails and leaves the position at 1; had it stepped back, the next
    // call would have nothing to put back.
    EXPECT_EQ(buffer.pbackfail(TestFixture::eof()), TestFixture::eof());
    // The unit put back differs from the one read, so it replaces it in the stored text: "ab"
    // becomes "xb", and the next read gives x.
    EXPECT_EQ(buffer.pbackfail(TestFixture::unit('x')), TestFixture::unit('x'));
    EXPECT_EQ(buffer.str(), TestFixture::units("xb"));
    EXPECT_EQ(buffer.uflow(), TestFixture::unit('x'));
    EXPECT_EQ(buffer.uflow(), TestFixture::unit('b'));
    EXPECT_EQ(buffer.uflow(), TestFixture::eof());
    EXPECT_EQ(buffer.underflow(), TestFixture::eof());
}

TYPED_TEST(BasicStringBufferTest, ReadingTranslatesNothingAndNeedsIn)
{
    // Opened as binary so that the pair is stored exactly as written; reading then returns both
    // units and does not join them into one line feed.
    typename TestFixture::Buffer buffer(ios_base::in | ios_base::out | ios_base::binary);
    TestFixture::putEach(buffer, "\r\n");
    EXPECT_EQ(buffer.uflow(), TestFixture::unit('\r'));
    EXPECT_EQ(buffer.uflow(), TestFixture::unit('\n'));

    typename TestFixture::Buffer writeOnly(ios_base::out);
    TestFixture::putEach(writeOnly, "ab");
    EXPECT_EQ(writeOnly.underflow(), TestFixture::eof());
    EXPECT_EQ(writeOnly.uflow(), TestFixture::eof());
    // Seeking needs no in, putting back does.
    EXPECT_EQ(writeOnly.pubseekoff(1, ios_base::beg, ios_base::in), 1);
    // The read position is 1, so there is a unit to step back over; the call fails only for want
    // of in.
    EXPECT_EQ(writeOnly.pbackfail(TestFixture::unit('x')), TestFixture::eof());
    EXPECT_EQ(writeOnly.str(), TestFixture::units("ab"));
}

TYPED_TEST(BasicStringBufferTest, GrowsPastManyCapacities)
{
    typename TestFixture::Buffer buffer(ios_base::out);
    std::string expected;
    // Uses sputc, which takes the normal route through the put area and reaches overflow only when
    // that is full. The repeating alphabet makes a unit lost or doubled while the buffer grows
    // visible in the comparison.
    for (int i = 0; i < 1000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        expected += c;
        buffer.sputc(static_cast<typename TestFixture::Unit>(c));
    }
    EXPECT_EQ(buffer.str(), TestFixture::units(expected));
}

TEST(BasicStringBuffer, Utf16EndOfFileIsFFFF)
{
    // In the 16-bit traits end of file equals a value that a unit can hold, so a unit 0xFFFF
    // cannot be told from it.
    EXPECT_EQ(ProbeBuffer<Lang::Platform::Utf16>::traits_type::eof(), 0xFFFF);
    EXPECT_EQ(ProbeBuffer<Lang::Platform::Utf32>::traits_type::eof(), -1);
    EXPECT_EQ(ProbeBuffer<Lang::Platform::Windows1252>::traits_type::eof(), -1);
}

// As a signed char, 0xFF is -1, the value of end of file. The read has to widen it as unsigned,
// giving 255, or the text would seem to end there.
TEST(BasicStringBuffer, NarrowUnitsReadAsUnsignedValues)
{
    ProbeBuffer<Lang::Platform::Windows1252> buffer(ios_base::in | ios_base::out);
    buffer.sputc('\xFF');
    EXPECT_EQ(buffer.uflow(), 0xFF);
}

} // namespace
