#include "Bit/ByteTokens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <typename Unit>
std::basic_string<Unit> unitsOf(const std::string& text)
{
    std::basic_string<Unit> units;
    for (char c : text)
        units.push_back(static_cast<Unit>(static_cast<unsigned char>(c)));
    return units;
}

template <typename Unit>
class ByteTokensTest : public ::testing::Test {};

using UnitTypes = ::testing::Types<char, char16_t, Char32>;
TYPED_TEST_SUITE(ByteTokensTest, UnitTypes);

TYPED_TEST(ByteTokensTest, ReadsHexadecimalOrBinaryTokens)
{
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"AB 01 ff", {0xAB, 0x01, 0xFF}},
        {"10000000", {0x80}}, // binary digits read most significant first
        {"00001111 11110000", {0x0F, 0xF0}},
        {"10000000 1 111111111", {0x80, 0x01, 0xFF}},
        {"1 2 300", {0x01, 0x02, 0x00}}, // the low byte of a larger value
        {"", {}},
        {"A  B", {0x0A, 0x00, 0x0B}},    // an empty token is the prefix alone: 0
        {"A ", {0x0A, 0x00}},
        {" A", {0x00, 0x0A}},
        {"zz", {0x00}},                  // "0xzz" still reads the 0 of the prefix
        {"10000000 zz", {0x80, 0x00}},   // the suffix alone reads as 0
        {"7f\t", {0x7F}},
    };
    for (const Case& c : cases) {
        auto text = unitsOf<TypeParam>(c.text);
        EXPECT_EQ(Bit::readByteTokens(text.c_str()), c.bytes) << c.text;
    }
}

TYPED_TEST(ByteTokensTest, ByteOfReadingTakesTheLowBitsAndMarksNothingAsFF)
{
    using Reading = Lang::NumberReading<TypeParam>;
    Reading nothing;
    EXPECT_EQ(Bit::byteOfReading(nothing), 0xFF);

    Reading integer;
    integer.kind = Reading::Kind::Integer;
    integer.integer = -2;
    EXPECT_EQ(Bit::byteOfReading(integer), 0xFE);

    Reading real;
    real.kind = Reading::Kind::Real;
    real.real = 300.7;
    EXPECT_EQ(Bit::byteOfReading(real), 0x2C);
    real.real = 1e30; // beyond 64 bits: the integer indefinite value
    EXPECT_EQ(Bit::byteOfReading(real), 0x00);
}

} // namespace
