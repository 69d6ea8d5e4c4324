/*
 * Runs the printf-like engine in each unit type and fixes its output, which differs from the C
 * library's in many places, for example in rounding, in zero padding and in the sign of infinity.
 * The run helpers widen a narrow format, collect the arguments in a va_list and return what
 * formatTo left in its buffer as a narrow text, with units outside ASCII shown as {hex}. The
 * expected strings are the contract: where one looks odd beside the C standard, the engine is
 * still held to it. The last tests call the Xtl::format front ends directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <limits>
#include <vector>

#include "Xtl/Format.h"
#include "Xtl/FormatTo.h"
#include "Xtl/UnitText.h"

namespace {

using UnitText::show;
using UnitText::widen;

// The text is read back up to the first zero unit, so the result depends on formatTo keeping a
// zero after it. The va_list is used up by the call, and the callers only end it afterwards.
template <class C>
std::string runList(const char* format, va_list args)
{
    std::basic_string<C> units = widen<C>(format);
    std::vector<C> buffer(256, C{});
    Xtl::formatTo(buffer, units.c_str(), args);
    return show(std::basic_string<C>(buffer.data()));
}

// Formats with the engine of unit type C; the compiler checks the arguments.
template <class C>
__attribute__((format(printf, 1, 2))) std::string run(const char* format, ...)
{
    // The arguments are given as they are, after the usual promotions: a char or short arrives as
    // int and a float as double.
    va_list args;
    va_start(args, format);
    std::string text = runList<C>(format, args);
    va_end(args);
    return text;
}

// The same for the UTF-16 string conversions, which the compiler's printf
// checks take for wchar_t strings.
template <class C>
std::string runUnchecked(const char* format, ...)
{
    // Also used for flags and letters that the compiler would reject or warn about, such as "%+
    // d", "%#p" and "%y".
    va_list args;
    va_start(args, format);
    std::string text = runList<C>(format, args);
    va_end(args);
    return text;
}

template <class C>
class FormatTo : public ::testing::Test {};
TYPED_TEST_SUITE(FormatTo, UnitText::UnitTypes);

TYPED_TEST(FormatTo, SignedIntegers)
{
    using C = TypeParam;
    EXPECT_EQ("-2147483648", run<C>("%d", INT32_MIN));
    EXPECT_EQ("-9223372036854775808", run<C>("%lld", std::numeric_limits<long long>::min()));
    EXPECT_EQ("9223372036854775807", run<C>("%lli", std::numeric_limits<long long>::max()));
    // The argument is cut to the size named: the low byte of 255 is -1 as a signed char, and the
    // low 16 bits of 0x18000 are -32768.
    EXPECT_EQ("-1", run<C>("%hhd", 255));
    EXPECT_EQ("-32768", run<C>("%hd", 0x18000));
    // Zero gets no plus sign, but with the blank flag it does get its blank.
    EXPECT_EQ("0", run<C>("%+d", 0));
    EXPECT_EQ(" 0", run<C>("% d", 0));
    EXPECT_EQ("+5", run<C>("%+d", 5));
    EXPECT_EQ(" 5", run<C>("% d", 5));
    EXPECT_EQ("-5", runUnchecked<C>("%+ d", -5));
    // Zero padding is a fill placed before the finished number, sign included: -42 has three
    // characters, so two zeros precede it. Zeros asked for by a precision belong to the digits and
    // follow the sign.
    EXPECT_EQ("00-42", run<C>("%05d", -42));
    EXPECT_EQ("-00042", run<C>("%.5d", -42));
    EXPECT_EQ("42   |", run<C>("%-5d|", 42));
    // Left-justified fields are padded with blanks, whatever the fill.
    EXPECT_EQ("42   |", runUnchecked<C>("%-05d|", 42));
    // A negative width from "*" means left-justified in that many places.
    EXPECT_EQ("7   ", run<C>("%*d", -4, 7));
    EXPECT_EQ("   7", run<C>("%*d", 4, 7));
    // Zero is written even with a precision of 0, where the C library prints nothing.
    EXPECT_EQ("0", run<C>("%.0d", 0));
    // A zero width from "*" still shows a zero value.
    EXPECT_EQ("0", run<C>("%*d", 0, 0));
    EXPECT_EQ("1099511627776", run<C>("%ld", 1L << 40));
    EXPECT_EQ("-1099511627776", run<C>("%zd", static_cast<ptrdiff_t>(-(1LL << 40))));
    EXPECT_EQ("12", run<C>("%jd", static_cast<intmax_t>(12)));
}

TYPED_TEST(FormatTo, UnsignedIntegers)
{
    using C = TypeParam;
    // 65537 is 0x10001, and its low 16 bits are 1.
    EXPECT_EQ("1", run<C>("%hu", 65537));
    EXPECT_EQ("255", run<C>("%hhu", -1));
    EXPECT_EQ("4294967295", run<C>("%u", -1));
    EXPECT_EQ("18446744073709551615", run<C>("%llu", ~0ULL));
    EXPECT_EQ("18446744073709551615", run<C>("%zu", SIZE_MAX));
    EXPECT_EQ("00042", run<C>("%.5u", 42u));
    EXPECT_EQ("010", run<C>("%#o", 8u));
    EXPECT_EQ("10", run<C>("%o", 8u));
    // The alternate form puts its prefix before zero as well, giving 00 here and 0x0 in
    // hexadecimal. The prefix is not counted in the precision: "%#.5o" writes five digits after
    // it.
    EXPECT_EQ("00", run<C>("%#o", 0u));
    EXPECT_EQ("0", run<C>("%o", 0u));
    EXPECT_EQ("000010", run<C>("%#.5o", 8u));
    EXPECT_EQ("0xff", run<C>("%#x", 255u));
    EXPECT_EQ("0XFF", run<C>("%#X", 255u));
    EXPECT_EQ("FF", run<C>("%X", 255u));
    EXPECT_EQ("ff", run<C>("%x", 255u));
    EXPECT_EQ("0x0", run<C>("%#x", 0u));
    EXPECT_EQ("0x00ff", run<C>("%#.4x", 255u));
    EXPECT_EQ("  0xff", run<C>("%#6x", 255u));
    EXPECT_EQ("ffffffffffffffff", run<C>("%lx", -1L));
}

TYPED_TEST(FormatTo, Pointers)
{
    using C = TypeParam;
    // Pointers are written in upper case with at least eight digits, and with more only when the
    // value needs them. The alternate flag adds 0X, and a null pointer is eight zeros.
    EXPECT_EQ("000012AB", run<C>("%p", reinterpret_cast<void*>(0x12ab)));
    EXPECT_EQ("0X000012AB", runUnchecked<C>("%#p", reinterpret_cast<void*>(0x12ab)));
    EXPECT_EQ("123456789ABCDEF0", run<C>("%p", reinterpret_cast<void*>(0x123456789abcdef0ULL)));
    EXPECT_EQ("00000000", run<C>("%p", static_cast<void*>(nullptr)));
}

TYPED_TEST(FormatTo, Characters)
{
    using C = TypeParam;
    EXPECT_EQ("x", run<C>("%c", 'x'));
    EXPECT_EQ("  x", run<C>("%3c", 'x'));
    EXPECT_EQ("x  |", run<C>("%-3c|", 'x'));
    // The zero flag also pads characters and not only numbers.
    EXPECT_EQ("00x", runUnchecked<C>("%03c", 'x'));
    // The zero character counts towards the width, leaving two blanks, but does not itself appear;
    // the bracket after it shows that the text goes on.
    EXPECT_EQ("[  ]", run<C>("[%3c]", 0));
    // The argument is cut to the unit type: 0x1e9 leaves e9 in a char, and 0x1263a leaves 263a in
    // a char16_t.
    if constexpr (std::is_same_v<C, char>)
        EXPECT_EQ("{e9}", run<C>("%c", 0x1e9));
    else if constexpr (std::is_same_v<C, char16_t>)
        EXPECT_EQ("{263a}", run<C>("%c", 0x1263a));
    else
        EXPECT_EQ("{1f600}", run<C>("%c", 0x1f600));
}

TYPED_TEST(FormatTo, Strings)
{
    using C = TypeParam;
    // A precision limits the units taken from the string, and the width then pads what is left.
    EXPECT_EQ("ab", run<C>("%.2s", "abcdef"));
    EXPECT_EQ("   ab", run<C>("%5.2s", "abcdef"));
    EXPECT_EQ("ab   |", run<C>("%-5.2s|", "abcdef"));
    // A negative precision from "*" counts as none, so the whole string is written.
    EXPECT_EQ("abcdef", run<C>("%.*s", -1, "abcdef"));
    EXPECT_EQ("abc", run<C>("%.*s", 3, "abcdef"));
    // A null string is treated as empty and still padded to the width.
    EXPECT_EQ("   ", runUnchecked<C>("%3s", static_cast<const char*>(nullptr)));
    EXPECT_EQ("wide", runUnchecked<C>("%ls", u"wide"));
    EXPECT_EQ("wi", runUnchecked<C>("%.2ws", u"wide"));
    EXPECT_EQ("  ", runUnchecked<C>("%2ls", static_cast<const char16_t*>(nullptr)));
    EXPECT_EQ("Could not import tblLogs", run<C>("Could not import %s", "tblLogs"));
    EXPECT_EQ("abc[3]", run<C>("%.*s[%u]", 3, "abcdef", 3u));
    EXPECT_EQ("u-x-7", run<C>("u-%c-%d", 'x', 7));
}

TYPED_TEST(FormatTo, StringUnitsBetweenTheForms)
{
    using C = TypeParam;
    // Units are copied one at a time with no conversion between encodings, so the three targets
    // give different results for the same strings.
    const char narrow[] = {'a', static_cast<char>(0xE9), 0};
    const char16_t wide[] = {u'a', 0xE9, 0xD83D, 0xDE00, 0};
    if constexpr (std::is_same_v<C, char>) {
        EXPECT_EQ("a{e9}", run<C>("%s", narrow));
        // The high surrogate's low byte is "=", the low surrogate's is zero.
        EXPECT_EQ("a{e9}==", runUnchecked<C>("%ls=", wide));
        // A unit whose low byte is zero ends the string, and the padding
        // counts what was written.
        const char16_t stops[] = {u'a', 0x100, u'b', 0};
        EXPECT_EQ("  a", runUnchecked<C>("%3ls", stops));
    } else if constexpr (std::is_same_v<C, char16_t>) {
        // A plain char is signed here, so 0xE9 is widened with its sign and becomes 0xffe9, or
        // 0xffffffe9 in 32 bits.
        EXPECT_EQ("a{ffe9}", run<C>("%s", narrow));
        EXPECT_EQ("a{e9}{d83d}{de00}", runUnchecked<C>("%ls", wide));
    } else {
        EXPECT_EQ("a{ffffffe9}", run<C>("%s", narrow));
        // The two surrogates stay separate units even where one 32-bit unit could hold the
        // character.
        EXPECT_EQ("a{e9}{d83d}{de00}", runUnchecked<C>("%ls", wide));
    }
}

TYPED_TEST(FormatTo, CountOfUnitsWritten)
{
    using C = TypeParam;
    int count = -1;
    EXPECT_EQ("abcde", run<C>("abc%nde", &count));
    // The count is of units written before the %n, not of the whole text.
    EXPECT_EQ(3, count);
    // A narrow target takes only its own width.
    struct {
        signed char target;
        signed char after;
    } small = {-1, 0x55};
    EXPECT_EQ("ab", run<C>("ab%hhn", &small.target));
    EXPECT_EQ(2, small.target);
    // The neighbouring byte would change if more than one byte were stored.
    EXPECT_EQ(0x55, small.after);
    // A null target is skipped and the text continues.
    EXPECT_EQ("ab", runUnchecked<C>("a%nb", static_cast<int*>(nullptr)));
    // Starting from -1 sets all bits, so reading 4 proves that the full width was stored.
    long long wide = -1;
    EXPECT_EQ("abcd", run<C>("abcd%lln", &wide));
    EXPECT_EQ(4, wide);
}

TYPED_TEST(FormatTo, MalformedSpecificationsAreWrittenAsText)
{
    using C = TypeParam;
    EXPECT_EQ("100%", run<C>("100%%"));
    // An unknown letter is dropped, and what was read before it is written as text: "%5y" leaves
    // "%5".
    EXPECT_EQ("%", runUnchecked<C>("%y"));
    EXPECT_EQ("%5", runUnchecked<C>("%5y"));
    EXPECT_EQ("a%5|", runUnchecked<C>("a%5y|"));
    EXPECT_EQ("%64d", runUnchecked<C>("%I64d", 5));
    EXPECT_EQ("ends with %", runUnchecked<C>("ends with %"));
    // A format that ends inside a specification gives back the part read so far.
    EXPECT_EQ("cut %-08.3", runUnchecked<C>("cut %-08.3"));
    EXPECT_EQ("a%b", runUnchecked<C>("a%%b"));
}

TYPED_TEST(FormatTo, FixedFloatingPoint)
{
    using C = TypeParam;
    EXPECT_EQ("2.00", run<C>("%.2f", 2.0));
    // A half rounds up and not to the even digit, so 2.5 gives 3 and 0.125 gives 0.13.
    EXPECT_EQ("3", run<C>("%.0f", 2.5));
    EXPECT_EQ("0.100000", run<C>("%f", 0.1));
    EXPECT_EQ("3.", run<C>("%#.0f", 3.0));
    // The double nearest 1.005 lies a little below it, so exact rounding would give 1.00; this
    // engine gives 1.01, and likewise 2.68 for 2.675.
    EXPECT_EQ("1.01", run<C>("%.2f", 1.005));
    EXPECT_EQ("2.68", run<C>("%.2f", 2.675));
    EXPECT_EQ("0.13", run<C>("%.2f", 0.125));
    // As with integers, the zeros come before the sign.
    EXPECT_EQ("00-1.500", run<C>("%08.3f", -1.5));
    EXPECT_EQ("+1.500000", run<C>("%+f", 1.5));
    EXPECT_EQ(" 0.000000", run<C>("% f", 0.0));
    // Negative zero is shown as zero, with a blank and no minus.
    EXPECT_EQ(" 0.000000", run<C>("% f", -0.0));
    EXPECT_EQ("0.000000", run<C>("%+f", 0.0));
    EXPECT_EQ("1.500000", run<C>("%F", 1.5));
    // The sign comes from the value and not from the rounded digits, so a tiny negative number
    // shows as -0.00.
    EXPECT_EQ("-0.00", run<C>("%.2f", -0.00001));
    EXPECT_EQ("10000000.00", run<C>("%.2f", 1e7));
    EXPECT_EQ("1.50", run<C>("%.2Lf", 1.5L));
}

TYPED_TEST(FormatTo, ExponentFloatingPoint)
{
    using C = TypeParam;
    // 9.999 rounds to 10.00 and the exponent stays 0; the mantissa is not brought back to one
    // digit before the point.
    EXPECT_EQ("10.00e+000", run<C>("%.2e", 9.999));
    EXPECT_EQ("1.000000e+002", run<C>("%.6e", 100.0));
    // Without a precision there are five decimals, while an explicit 6 gives six. The exponent has
    // three digits.
    EXPECT_EQ("1.00000e+002", run<C>("%e", 100.0));
    EXPECT_EQ("1.23E-004", run<C>("%.2E", 0.000123));
    EXPECT_EQ("0.000e+000", run<C>("%.3e", 0.0));
    EXPECT_EQ("1.000e+100", run<C>("%.3e", 1e100));
    EXPECT_EQ("-2.50e-012", run<C>("%.2e", -2.5e-12));
    EXPECT_EQ("1.e+000", run<C>("%#.0e", 1.0));
    EXPECT_EQ("1e+000", run<C>("%.0e", 1.0));
}

TYPED_TEST(FormatTo, GeneralFloatingPoint)
{
    using C = TypeParam;
    // Six significant digits are the default, and trailing zeros of the fraction are removed
    // together with a bare point.
    EXPECT_EQ("100000", run<C>("%g", 100000.0));
    EXPECT_EQ("1e+006", run<C>("%g", 1000000.0));
    EXPECT_EQ("0.0001", run<C>("%g", 0.0001));
    EXPECT_EQ("0.5", run<C>("%g", 0.5));
    EXPECT_EQ("0", run<C>("%g", 0.0));
    EXPECT_EQ("10", run<C>("%g", 10.0));
    EXPECT_EQ("1.5", run<C>("%g", 1.5));
    EXPECT_EQ("1.23457E+008", run<C>("%G", 123456789.0));
    EXPECT_EQ("1.234e-005", run<C>("%g", 0.00001234));
    EXPECT_EQ("0.666667", run<C>("%g", 2.0 / 3.0));
    EXPECT_EQ("1.5", run<C>("%.*g", 6, 1.5));
    // The alternate flag keeps the point, not the trailing zeros.
    EXPECT_EQ("1.5", run<C>("%#.*g", 6, 1.5));
    EXPECT_EQ("100000.", run<C>("%#g", 100000.0));
    EXPECT_EQ("2.", run<C>("%#.0g", 2.0));
    // With a precision, log10 of the value must not exceed it for fixed style.
    EXPECT_EQ("1.2e+003", run<C>("%.2g", 1234.0));
    EXPECT_EQ("1234", run<C>("%.4g", 1234.0));
    // Trailing zeros go only from a fraction: without a point the zeros are
    // digits of the number.
    EXPECT_EQ("-10", run<C>("%.0g", -10.0));
    EXPECT_EQ("+10", run<C>("%+.0g", 10.0));
    EXPECT_EQ(" 10", run<C>("% .0g", 10.0));
    // With no decimals, 9.6 rounds to 10 and the exponent remains 20.
    EXPECT_EQ("-10e+020", run<C>("%.0g", -9.6e20));
}

TYPED_TEST(FormatTo, DigitCountsNextToPowersOfTen)
{
    using C = TypeParam;
    // Doubles just beside a power of ten keep one digit per place.
    EXPECT_EQ("1000.000000", run<C>("%f", std::nextafter(1000.0, 2000.0)));
    // This value is just below 1000 and rounds up to it, gaining a fourth digit before the point.
    EXPECT_EQ("1000.000000", run<C>("%f", std::nextafter(1000.0, 0.0)));
    EXPECT_EQ("100000000000000000000.00", run<C>("%.2f", 1e20));
    EXPECT_EQ("0.001000", run<C>("%f", std::nextafter(0.001, 0.0)));
    // The double nearest 1e23 lies below it, and its first place divides to
    // 10 in doubles: the digit is still 9, and the places after it come
    // from the remainders as always.
    EXPECT_EQ("99999999999999980000000", run<C>("%.0f", 1e23));
    // Half a unit is not added in doubles, where the sum can round up.
    EXPECT_EQ("0", run<C>("%.0f", 0.49999999999999994));
    EXPECT_EQ("4503599627370497", run<C>("%.0f", 4503599627370497.0));
    // A mantissa may round up to 10 (it is not renormalised), but every
    // place holds a digit and the first is not zero.
    for (int power = -20; power <= 30; ++power) {
        double value = std::pow(10.0, power);
        // Takes the power itself and its nearest doubles below and above, where an estimate of the
        // number of digits is most likely to be off by one.
        for (double x : {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300)}) {
            for (const char* format : {"%.3e", "%.3f", "%g"}) {
                std::string text = run<C>(format, x);
                // Fixed results have no exponent; find then returns npos and substr keeps the
                // whole text.
                std::string mantissa = text.substr(0, text.find('e'));
                EXPECT_EQ(std::string::npos, mantissa.find_first_not_of("0123456789.")) << x << " " << text;
                // A leading zero is right only directly before the point, as in 0.001. The size
                // test keeps the index valid for one-digit results.
                if (mantissa.size() > 1 && mantissa[1] != '.') {
                    EXPECT_NE('0', mantissa[0]) << x << " " << text;
                }
            }
        }
    }
}

TYPED_TEST(FormatTo, SpecialFloatingPointValues)
{
    using C = TypeParam;
    EXPECT_EQ("NaN", run<C>("%f", std::numeric_limits<double>::quiet_NaN()));
    // Infinity is written without a sign, whether it is negative or a plus was asked for.
    EXPECT_EQ("inf", run<C>("%f", -std::numeric_limits<double>::infinity()));
    EXPECT_EQ("     inf", run<C>("%8.3f", std::numeric_limits<double>::infinity()));
    EXPECT_EQ("inf", run<C>("%+e", std::numeric_limits<double>::infinity()));
    EXPECT_EQ("NaN", run<C>("%a", std::numeric_limits<double>::quiet_NaN()));
}

TYPED_TEST(FormatTo, HexadecimalFloatingPoint)
{
    using C = TypeParam;
    EXPECT_EQ("0x1.000000p+0", run<C>("%a", 1.0));
    // 3 is 1.5 times 2, and the half is 8 in hexadecimal, hence 1.8 with exponent 1.
    EXPECT_EQ("-0X1.8P+1", run<C>("%.1A", -3.0));
    EXPECT_EQ("0x1.p+0", run<C>("%.0a", 1.0));
    // Surplus digits are cut off, not rounded: the next digit is another 9, which would have
    // turned the last one into a.
    EXPECT_EQ("0x1.999999p-4", run<C>("%a", 0.1));
    // A double has 52 fraction bits, which make 13 hexadecimal digits; the remaining three are
    // zeros.
    EXPECT_EQ("0x1.999999999999a000p-4", run<C>("%.16a", 0.1));
    // The leading 1 is written for zero too, with the exponent field of 0 less the bias of 1023.
    EXPECT_EQ("0x1.000000p-1023", run<C>("%a", 0.0));
}

TYPED_TEST(FormatTo, LongResultsComeBackWhole)
{
    using C = TypeParam;
    std::string longText(1000, 'q');
    // The text is longer than the 256 units that runList provides, so the buffer has to grow
    // during the call.
    EXPECT_EQ("<" + longText + ">", run<C>("<%s>", longText.c_str()));
    EXPECT_EQ(std::string(600, ' ') + "x", run<C>("%601s", "x"));
    std::string fixed = run<C>("%f", 1e300);
    // 1e300 has 301 digits before the point, followed by the point and six decimals.
    EXPECT_EQ(301u + 7u, fixed.size());
    EXPECT_EQ("1", fixed.substr(0, 1));
}

TYPED_TEST(FormatTo, BufferKeepsAZeroAfterTheText)
{
    using C = TypeParam;
    // 254 blanks and the x fill places 0 to 254, and the zero takes the last one: the largest text
    // that fits 256 units.
    std::basic_string<C> format = widen<C>("%255s");
    std::vector<C> buffer(256, C{});
    // formatTo takes a va_list, so a variadic lambda is needed to make one around the shared
    // buffer.
    auto call = [&](const C* f, ...) {
        va_list args;
        va_start(args, f);
        Xtl::formatTo(buffer, f, args);
        va_end(args);
    };
    call(format.c_str(), "x");
    EXPECT_EQ(256u, buffer.size());
    EXPECT_EQ(static_cast<C>('x'), buffer[254]);
    EXPECT_EQ(C{}, buffer[255]);

    // Clears the first result, so that what is found after the second call was written by it.
    std::fill(buffer.begin(), buffer.end(), C{});
    format = widen<C>("%256s");
    call(format.c_str(), "x");
    // 256 units and their zero need 257 places, one too many, and the buffer doubles.
    EXPECT_EQ(512u, buffer.size());
    EXPECT_EQ(static_cast<C>('x'), buffer[255]);
    EXPECT_EQ(C{}, buffer[256]);
}

TEST(Format, NarrowFrontEnd)
{
    EXPECT_EQ("id: 42", Xtl::format("id: %d", 42));
    EXPECT_EQ("7 - this category id is invalid.", Xtl::format("%d - this category id is invalid.", 7));
    EXPECT_EQ("Insufficient bytes (3) for cast to int (4)",
              Xtl::format("Insufficient bytes (%u) for cast to %s (%u)", 3u, "int", 4u));
    std::string longText(300, 'z');
    EXPECT_EQ(longText + "!", Xtl::format("%s%s", longText.c_str(), "!"));
}

TEST(Format, WideFrontEnds)
{
    EXPECT_EQ(u"1.50", Xtl::format(u"%.*f", 2, 1.5));
    // Held in a variable so that the pointer from c_str stays valid during the call below.
    Lang::StringUtf32 format32 = widen<Char32>("%+.*e");
    EXPECT_EQ("+1.500e+000", show(Xtl::format(format32.c_str(), 3, 1.5)));
    std::u16string longText(400, u'w');
    EXPECT_EQ(longText, Xtl::format(u"%ls", longText.c_str()));
}

} // namespace
