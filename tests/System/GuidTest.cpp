/*
 * Checks that a Guid prints as 36 lower-case characters with hyphens at fixed offsets, and that
 * its first three fields print in reverse byte order. A default-constructed Guid has a new value
 * each time, so its tests look at shape and distinctness.
 */
#include "System/Guid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Guid, TextIsLowerCaseInTheWindowsGrouping)
{
    const System::Guid guid;
    const std::string text = guid.toString();
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(text[i], '-') << text;
        else
            EXPECT_NE(std::string("0123456789abcdef").find(text[i]), std::string::npos) << text;
    }
    EXPECT_EQ(text[14], '4') << text; // version 4
    // The top two bits of this digit are fixed at binary 10, which leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
}

TEST(Guid, TextReadsTheFirstThreeFieldsLittleEndian)
{
    const System::Guid guid(System::Guid::Bytes{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA,
                                                0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
    EXPECT_EQ(guid.toString(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(System::Guid(System::Guid::Bytes{}).toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Guid, NewGuidsDiffer)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(System::Guid().toString());
    EXPECT_EQ(seen.size(), 100u);
}

} // namespace
