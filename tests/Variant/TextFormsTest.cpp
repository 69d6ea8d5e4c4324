// The text forms are written without a stream; each is held here to what a
// fresh text-mode string stream of its encoding in the default format with
// boolalpha writes, the way the forms were written before.

#include "Variant/TextForms.h"

#include "Variant/Atom.h"
#include "Variant/AtomType.h"
#include "Xtl/BasicOstringStream.h"
#include "Xtl/StreamInsert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// The base is default-constructed, so this stream translates line ends as text mode does. Each
// helper below makes a new one, so no width, precision or earlier text carries over from one value
// to the next.
template <class Text>
class StreamForm : public Xtl::BasicOstringStream<typename Lang::AtomType<Text>::Encoding> {
public:
    // boolalpha is the one departure from the default format; with it a bool is written as a word
    // instead of a digit.
    StreamForm() { this->setf(std::ios_base::boolalpha); }
    Text text() const
    {
        // The text is built from pointer and length, because the written units can include a zero
        // that a terminated read would stop at.
        auto written = this->str();
        return Text(written.data(), written.size());
    }
};

template <class Text>
Text streamTruth(bool value)
{
    StreamForm<Text> stream;
    Xtl::insertBool(stream, value);
    return stream.text();
}

template <class Text>
Text streamSigned(std::int64_t value)
{
    StreamForm<Text> stream;
    stream.insertInt64(value);
    return stream.text();
}

template <class Text>
Text streamUnsigned(std::uint64_t value)
{
    StreamForm<Text> stream;
    stream.insertUint64(value);
    return stream.text();
}

// The default precision of six significant digits applies, so 1.0 / 3 is compared as 0.333333 and
// not with all its digits.
template <class Text>
Text streamReal(double value)
{
    StreamForm<Text> stream;
    stream.insertDouble(value);
    return stream.text();
}

// The count goes along with the pointer, since the unit ranges tested are not zero-terminated and
// may hold a zero inside.
template <class Text>
Text streamUnits(const typename Text::value_type* units, std::size_t count)
{
    StreamForm<Text> stream;
    Xtl::insertText(stream, units, count);
    return stream.text();
}

// The values sit where the number of digits or the integer width changes. The lowest 32-bit value
// is written as -2147483647 - 1 because the literal 2147483648 does not fit a 32-bit int.
constexpr std::int64_t signedValues[] = {
    0, 1, -1, 9, 10, -10, 127, -128, 32767, -32768, 2147483647, -2147483647 - 1,
    1234567890123, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
};

// 10000000000000000000 has twenty digits and lies above the largest int64, so a form that went
// through a signed type would show a wrong number.
constexpr std::uint64_t unsignedValues[] = {
    0, 1, 9, 10, 255, 65535, 4294967295u, 10000000000000000000u, std::numeric_limits<std::uint64_t>::max(),
};

// Several values stand on either side of a switch in style under six digits: 999999.0 keeps them
// all, while 999999.5 rounds up to a seventh place and takes an exponent. Signed zeros, the
// smallest and largest doubles, values widened from float, infinities and NaNs complete the range.
const double realValues[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 1.0 / 3, 2.0 / 3, 123456.0, 999999.0, 999999.5, 1000000.0, -1234567.0,
    0.0001, 0.00009999, 1e-300, 4.9e-324, 1e300, 1.7976931348623157e308, 3.14159265358979, 100.0, 1e21,
    static_cast<double>(3.4028235e38f), static_cast<double>(1.1f), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
};

template <class Text>
void expectStreamForms()
{
    using Unit = typename Text::value_type;
    for (const bool value : {false, true})
        EXPECT_EQ(Lang::truthText<Text>(value), streamTruth<Text>(value)) << value;
    for (const std::int64_t value : signedValues)
        EXPECT_EQ(Lang::signedText<Text>(value), streamSigned<Text>(value)) << value;
    for (const std::uint64_t value : unsignedValues)
        EXPECT_EQ(Lang::unsignedText<Text>(value), streamUnsigned<Text>(value)) << value;
    // Texts are compared, not numbers, so a NaN can be a case although it is not equal to itself.
    for (const double value : realValues)
        EXPECT_EQ(Lang::realText<Text>(value), streamReal<Text>(value)) << value;
    // Line ends, a zero unit, the top of each unit's range.
    const Unit units[] = {Unit{65}, Unit{10}, Unit{13}, Unit{13}, Unit{10}, Unit{0}, Unit{66},
                          static_cast<Unit>(-1), static_cast<Unit>(128), Unit{9}};
    // Each start is paired with each length that fits, 65 ranges in all, including empty ones.
    // Some ranges therefore end on a carriage return or begin with the line feed that followed it,
    // which shows whether a form treats a cut pair as the stream does.
    for (std::size_t first = 0; first < std::size(units); ++first)
        for (std::size_t count = 0; first + count <= std::size(units); ++count)
            EXPECT_EQ(Lang::unitsText<Text>(units + first, count), streamUnits<Text>(units + first, count))
                << first << " " << count;
}

TEST(TextForms, NarrowFormsAreTheStreamsText) { expectStreamForms<Lang::String>(); }
TEST(TextForms, Utf16FormsAreTheStreamsText) { expectStreamForms<Lang::StringUtf16>(); }
TEST(TextForms, Utf32FormsAreTheStreamsText) { expectStreamForms<Lang::StringUtf32>(); }

// toString8 of every kind that becomes text through a form, as the stream
// wrote it.
TEST(TextForms, ToString8OfEveryKindIsTheStreamsText)
{
    using Lang::Atom;
    using Lang::String;
    // Lets each table row build its Atom in place, with the setter that fixes its kind.
    const auto atom = [](auto set) {
        Atom value;
        set(value);
        return value;
    };
    struct Case {
        Atom value;
        String expected;
    };
    // Numbers take their expected text from the stream helpers, the narrow kinds after widening to
    // 64 bits or double. Characters are spelled out: a line feed becomes a pair, a lone carriage
    // return or a zero gives nothing, the euro sign has the Windows-1252 byte 0x80, and a
    // character without a byte there becomes a numeric reference.
    const Case cases[] = {
        {atom([](Atom& a) { a.setBool(true); }), streamTruth<String>(true)},
        {atom([](Atom& a) { a.setBool(false); }), streamTruth<String>(false)},
        {atom([](Atom& a) { a.setInt8(-128); }), streamSigned<String>(-128)},
        {atom([](Atom& a) { a.setInt16(-32768); }), streamSigned<String>(-32768)},
        {atom([](Atom& a) { a.setInt32(-7); }), streamSigned<String>(-7)},
        {atom([](Atom& a) { a.setInt64(std::numeric_limits<std::int64_t>::min()); }),
         streamSigned<String>(std::numeric_limits<std::int64_t>::min())},
        {atom([](Atom& a) { a.setUint8(255); }), streamUnsigned<String>(255)},
        {atom([](Atom& a) { a.setUint16(65535); }), streamUnsigned<String>(65535)},
        {atom([](Atom& a) { a.setUint32(4294967295u); }), streamUnsigned<String>(4294967295u)},
        {atom([](Atom& a) { a.setUint64(std::numeric_limits<std::uint64_t>::max()); }),
         streamUnsigned<String>(std::numeric_limits<std::uint64_t>::max())},
        {atom([](Atom& a) { a.setFloat(0.1f); }), streamReal<String>(static_cast<double>(0.1f))},
        {atom([](Atom& a) { a.setFloat(-std::numeric_limits<float>::infinity()); }),
         streamReal<String>(-std::numeric_limits<double>::infinity())},
        {atom([](Atom& a) { a.setDouble(1e-7); }), streamReal<String>(1e-7)},
        {atom([](Atom& a) { a.setDouble(-2.5); }), streamReal<String>(-2.5)},
        {atom([](Atom& a) { a.setChar8('\n'); }), "\r\n"},
        {atom([](Atom& a) { a.setChar8('\r'); }), ""},
        {atom([](Atom& a) { a.setChar8('\xE9'); }), "\xE9"},
        {atom([](Atom& a) { a.setChar8('\0'); }), ""},
        {atom([](Atom& a) { a.setChar16(u'\u20AC'); }), "\x80"},
        {atom([](Atom& a) { a.setChar16(u'\u0101'); }), "&#x101;"},
        {atom([](Atom& a) { a.setChar32(::Char32{0x1F600}); }), "&#x1F600;"},
        {atom([](Atom& a) { a.setChar32(::Char32{0}); }), ""},
    };
    // Two comparisons tie three texts together: toString8 against the conversion, then the
    // conversion against the table. The kind is logged as a number because the rows carry no name.
    for (const Case& one : cases) {
        // The text as the conversion to String8 holds it, as toString8 read it before.
        const String converted = Lang::textOrEmpty(one.value.convert(Atom::String8).string8());
        EXPECT_EQ(one.value.toString8(), converted) << static_cast<int>(one.value.kind());
        EXPECT_EQ(converted, one.expected) << static_cast<int>(one.value.kind());
    }
    // The streams wrote these as they stand.
    EXPECT_EQ(cases[0].expected, "true");
    // These checks go by position, so a row added above the thirteenth shifts them. As a double,
    // 0.1f is about 0.100000001, which six digits shorten to 0.1.
    EXPECT_EQ(cases[10].expected, "0.1");
    // Negative infinity loses its sign.
    EXPECT_EQ(cases[11].expected, "inf");
    // The exponent has at least three digits.
    EXPECT_EQ(cases[12].expected, "1e-007");
}

} // namespace
