/*
 * Checks three rules for opening a database file: its length is classed against a minimum, a GUID
 * whose text has too few distinct characters counts as weak, and a failure message puts the quoted
 * name before the reason.
 */
#include "Db/Storage/OpenRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Db::FileLength;

TEST(OpenRules, OnlyAnEmptyFileIsNewAndAShortOneIsRefused)
{
    struct Case {
        std::uint64_t bytes;
        FileLength expected;
    };
    const Case cases[] = {
        {0, FileLength::empty},     {1, FileLength::tooShort},    {511, FileLength::tooShort},
        {512, FileLength::tooShort}, {1023, FileLength::tooShort}, {1024, FileLength::enough},
        {1u << 30, FileLength::enough},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Db::classifyFileLength(c.bytes, 1024), c.expected) << c.bytes;
}

// Bytes after head stay zero, which is why {0x12} yields '0' as well as '1' and '2'. head must fit
// in Guid::Bytes.
System::Guid guidOf(std::initializer_list<std::uint8_t> head)
{
    System::Guid::Bytes bytes{};
    std::size_t i = 0;
    for (const std::uint8_t b : head)
        bytes[i++] = b;
    return System::Guid(bytes);
}

TEST(OpenRules, AGuidOfFewerThanFourDistinctCharactersIsWeak)
{
    EXPECT_TRUE(Db::isWeakGuid(guidOf({})));           // '0' and '-'
    EXPECT_TRUE(Db::isWeakGuid(guidOf({0x11, 0x11}))); // '0', '1' and '-'
    EXPECT_FALSE(Db::isWeakGuid(guidOf({0x12})));      // '0', '1', '2' and '-'
    // A default-constructed Guid therefore differs from the all-zero guidOf({}).
    EXPECT_FALSE(Db::isWeakGuid(System::Guid()));
}

TEST(OpenRules, OpenFailuresQuoteTheName)
{
    EXPECT_EQ(Db::openFailure("C:\\data\\out.db", " is corrupt"),
              "Failed to Open File: \"C:\\data\\out.db\" is corrupt");
}

} // namespace
