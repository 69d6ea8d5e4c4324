/*
 * Checks the message that an exception built from a system error code gives, the fixed text used
 * when the system has none for the code, and what can still be read after a throw through the base
 * class.
 */
#include "Lang/Throw.h"
#include "Support/ThrowSite.h"
#include "Win32/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

TEST(Win32Exception, FetchesTheHostTextOnceAndKeepsIt)
{
    const Win32::Exception e(ENOENT, "here");
    const char* first = e.what();
    EXPECT_NE(std::string(first), "");
    EXPECT_NE(std::string(first), "Win32 ::FormatMessage failed");
    // Both sides are char pointers, so this compares addresses and not characters.
    EXPECT_EQ(e.what(), first); // the same stored text, not fetched again
    EXPECT_EQ(e.location(), "here");
    EXPECT_EQ(e.errorCode(), static_cast<std::uint32_t>(ENOENT));
}

TEST(Win32Exception, CodeWithoutHostTextFallsBack)
{
    for (std::uint32_t code : {0x7fff0000u, 0xffffffffu})
        EXPECT_STREQ(Win32::Exception(code).what(), "Win32 ::FormatMessage failed") << code;
}

TEST(Win32Exception, ThrownCopyHoldsTheText)
{
    try {
        LANG_THROW("Win32::IoHandle::seek", Win32::Exception(EBADF, ""));
    } catch (const Lang::Exception& e) {
        EXPECT_EQ(std::string(e.what()), std::string(Win32::Exception(EBADF).what()));
        EXPECT_EQ(Testing::functionOf(e), "Win32::IoHandle::seek");
    }
}
