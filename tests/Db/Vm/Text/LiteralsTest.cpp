/*
 * Checks how literal texts become typed values. Each row is converted and compared through
 * describeValue, which prints the kind before the value, so a right number in the wrong kind still
 * fails.
 */
#include "Db/Vm/Text/Literals.h"

#include "Db/Vm/Text/TokenText.h"

#include <gtest/gtest.h>

namespace {

// A u suffix selects the unsigned kinds; L and i64 do not widen, so "123i64" stays Int32. The
// limit is that of the chosen kind: 0xFFFFFFFF is too big for Int32 and becomes Int64, but with u
// it fits Uint32.
TEST(Literals, IntegersTakeThe32BitKindWhenTheyFitAndThe64BitOneOtherwise)
{
    struct Case {
        const char* text;
        // The caller states the base, whatever the leading zero suggests: "0779u" in base 10 is
        // 779, while "017" in base 8 is 1 * 8 + 7 = 15.
        unsigned radix;
        const char* expected;
    };
    const Case cases[] = {
        {"0", 10, "Int32 0"},
        {"123", 10, "Int32 123"},
        {"123u", 10, "Uint32 123"},
        {"123LU", 10, "Uint32 123"},
        {"123i64", 10, "Int32 123"},
        {"017i64", 8, "Int32 15"},
        {"017", 8, "Int32 15"},
        {"019", 10, "Int32 19"},
        {"0779u", 10, "Uint32 779"},
        {"0x10ui64", 16, "Uint32 16"},
        {"0X7fffffffL", 16, "Int32 2147483647"},
        {"2147483647", 10, "Int32 2147483647"},
        {"2147483648", 10, "Int64 2147483648"},
        {"0xFFFFFFFF", 16, "Int64 4294967295"},
        {"0xFFFFFFFFu", 16, "Uint32 4294967295"},
        {"4294967296i64", 10, "Int64 4294967296"},
        {"4294967296u", 10, "Uint64 4294967296"},
        {"0x100000000ui64", 16, "Uint64 4294967296"},
        {"040000000000I64", 8, "Int64 4294967296"},
        {"0x7FFFFFFFFFFFFFFF", 16, "Int64 9223372036854775807"},
        {"0x8000000000000000", 16, "Int64 -9223372036854775808"},
        {"18446744073709551615u", 10, "Uint64 18446744073709551615"},
        // Beyond 64 bits: the low 64 bits in the 64-bit kind.
        {"18446744073709551616", 10, "Int64 0"},
        {"18446744073709551617u", 10, "Uint64 1"},
        {"0x10000000000000005", 16, "Int64 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Testing::describeValue(Db::Vm::integerLiteral(c.text, c.radix)), c.expected) << c.text;
}

// Without an f suffix, a pointed value becomes Float only if float holds the same value as double:
// 1.5 does, 0.1 does not. Without a point it stays Double, so "1e5" is Double though float could
// hold it. An L suffix changes nothing. "1.0e400" is already infinite as a double, and infinity
// survives the round trip.
TEST(Literals, FloatingLiteralsAreFloatWithSuffixOrWhenAPointedValueRoundTrips)
{
    struct Case {
        const char* text;
        bool hasPoint;
        const char* expected;
    };
    const Case cases[] = {
        {"1.5", true, "Float 1.5"},
        {"0.5", true, "Float 0.5"},
        {"0.1", true, "Double 0.10000000000000001"},
        {"0.1f", true, "Float 0.100000001"},
        {"0.1F", true, "Float 0.100000001"},
        {"0.1L", true, "Double 0.10000000000000001"},
        {"1.5l", true, "Float 1.5"},
        {"1.", true, "Float 1"},
        {".5", true, "Float 0.5"},
        {"5.e+2", true, "Float 500"},
        {"1.5e-1", true, "Double 0.14999999999999999"},
        {"1e5", false, "Double 100000"},
        {"1e5f", false, "Float 100000"},
        {"1E-1", false, "Double 0.10000000000000001"},
        // Outside float's range: no round trip, and a suffix saturates.
        {"1.0e300", true, "Double 1.0000000000000001e+300"},
        {"1.0e300f", true, "Float inf"},
        {"1e-300f", false, "Float 0"},
        {"1.0e400", true, "Float inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Testing::describeValue(Db::Vm::floatingLiteral(c.text, c.hasPoint)), c.expected) << c.text;
}

} // namespace
