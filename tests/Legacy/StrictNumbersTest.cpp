/*
 * Runs one table of texts through the strict signed 32-bit, unsigned 32-bit and signed 64-bit
 * readers and compares each outcome with the expected value or refusal. Rows with base 0 also go
 * through the Auto readers, which must agree with the explicit call. A second test has the
 * formatters write decimal text into a caller's buffer and refuse a null one.
 */
#include "Legacy/StrictNumbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

// What each strict reader gives for one text; absent when it fails.
struct StrictCase {
    const char* text;
    // Base 0 lets the prefix choose: 010 reads as octal 8 and 0x1F as 31, while base 10 reads 010
    // as 10.
    int base;
    // Hex digits may fill the whole width and wrap, so 0xFFFFFFFF gives -1, but decimal 2147483648
    // is out of range.
    std::optional<std::int32_t> int32;
    // A minus sign is refused here even for -0, which the signed readers take as 0.
    std::optional<std::uint32_t> uint32;
    std::optional<std::int64_t> int64;
};

TEST(StrictNumbersTest, ReadOnlyWhatIsPlainlyANumberOfTheirRange)
{
    const auto no = std::nullopt;
    const StrictCase cases[] = {
        {"0x1F", 0, 31, 31u, 31},
        {"-0x1", 0, no, no, no},
        {"12 x", 0, 12, 12u, 12},
        {"12\tx", 10, 12, 12u, 12},
        {"12x", 0, no, no, no},
        {"2147483648", 0, no, 2147483648u, 2147483648},
        {"-2147483648", 0, INT32_MIN, no, -2147483648LL},
        {"0xFFFFFFFF", 0, -1, 4294967295u, 4294967295},
        {"0x100000000", 0, no, no, 4294967296},
        {"4294967296", 0, no, no, 4294967296},
        {"0xFFFFFFFFFFFFFFFF", 0, no, no, -1},
        {"9223372036854775808", 0, no, no, no},
        {"010", 0, 8, 8u, 8},
        {"08", 0, no, no, no},
        {"010", 10, 10, 10u, 10},
        {"  +7", 0, 7, 7u, 7},
        {" -7", 10, -7, no, -7},
        {"-0", 0, 0, no, 0},
        {"+0x10", 0, 16, 16u, 16},
        {"ff", 16, 255, 255u, 255},
        {"-ff", 16, no, no, no},
        {"0x", 0, no, no, no},   // the 0 is read, and 'x' follows it
        {"abc", 0, no, no, no},
        {"", 0, no, no, no},
        {"   ", 0, no, no, no},
        {"- 5", 0, no, no, no},
    };
    for (const StrictCase& c : cases) {
        // No row expects 99, so a reader that wrote a result cannot be mistaken for one that left
        // its output alone.
        std::int32_t int32 = 99;
        std::uint32_t uint32 = 99;
        std::int64_t int64 = 99;
        EXPECT_EQ(parseInt32(c.text, c.base, int32), c.int32.has_value()) << c.text;
        EXPECT_EQ(int32, c.int32.value_or(99)) << c.text; // untouched on failure
        EXPECT_EQ(parseUInt32(c.text, c.base, uint32), c.uint32.has_value()) << c.text;
        EXPECT_EQ(uint32, c.uint32.value_or(99)) << c.text;
        EXPECT_EQ(parseInt64(c.text, c.base, int64), c.int64.has_value()) << c.text;
        EXPECT_EQ(int64, c.int64.value_or(99)) << c.text;
        if (c.base == 0) {
            std::int32_t autoInt = 99;
            std::uint32_t autoUInt = 99;
            EXPECT_EQ(parseInt32Auto(c.text, autoInt), c.int32.has_value()) << c.text;
            EXPECT_EQ(autoInt, int32) << c.text;
            EXPECT_EQ(parseUInt32Auto(c.text, autoUInt), c.uint32.has_value()) << c.text;
            EXPECT_EQ(autoUInt, uint32) << c.text;
        }
    }
    std::int32_t int32 = 0;
    std::uint32_t uint32 = 0;
    std::int64_t int64 = 0;
    EXPECT_FALSE(parseInt32(nullptr, 0, int32));
    EXPECT_FALSE(parseUInt32(nullptr, 0, uint32));
    EXPECT_FALSE(parseInt64(nullptr, 0, int64));
}

TEST(StrictNumbersTest, FormatWritesDecimalIntoTheBuffer)
{
    char buffer[numberBufferSize];
    // Spelled as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_TRUE(formatInt(-2147483647 - 1, buffer));
    EXPECT_STREQ(buffer, "-2147483648");
    EXPECT_TRUE(formatInt(-1, buffer));
    EXPECT_STREQ(buffer, "-1");
    EXPECT_TRUE(formatUInt(4294967295u, buffer));
    EXPECT_STREQ(buffer, "4294967295");
    EXPECT_TRUE(formatUInt(0, buffer));
    EXPECT_STREQ(buffer, "0");
    EXPECT_FALSE(formatInt(1, nullptr));
    EXPECT_FALSE(formatUInt(1, nullptr));
}

} // namespace
