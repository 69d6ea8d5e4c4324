/*
 * Checks parseNumber on prefixed, suffixed, fractional, signed, boolean and unreadable text.
 */
#include "ImportVelkDb/ParseNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseNumber, ReadsIdentifiersByTheSystemsRules)
{
    // "017" reads as octal, 8 + 7 = 15, yet "08" gives 8; empty text gives -1, but a null pointer
    // gives 0.
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"0x1F", 31},       {"017", 15},   {"101b", 5},      {"1.9", 1},     {"-1.9", -1},
        {"12abc", 12},      {"abc", -1},   {"", -1},         {"true", 1},    {"FALSE", 0},
        {"4248", 4248},     {" 7", 7},     {"-5", -5},       {"0x100000005", 0x100000005},
        {"08", 8},          {"9223372036854775807", 9223372036854775807},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportVelkDb::parseNumber(c.text), c.value) << (c.text ? c.text : "(null)");
}

} // namespace
