/*
 * Checks that a known error number yields text, while a negative or huge one yields none.
 */
#include "Platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(ErrorText, KnownCodesHaveTextUnknownNone)
{
    EXPECT_TRUE(Platform::errorText(ENOENT).has_value());
    EXPECT_FALSE(Platform::errorText(-1).has_value());
    EXPECT_FALSE(Platform::errorText(1 << 30).has_value());
}
