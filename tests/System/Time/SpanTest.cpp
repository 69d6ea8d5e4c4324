/*
 * Checks how Span turns milliseconds into ticks, 10000 to the millisecond, and what happens at the
 * ends of the 64-bit range. The factory refuses a value whose ticks do not fit, while adding and
 * subtracting wrap around.
 */
#include "System/Time/Span.h"

#include "Support/ThrowSite.h"

#include "Lang/OutOfRangeException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using System::Time::Span;

TEST(Span, FromMillisecondsWithinBounds)
{
    // One millisecond more would need 9223372036854780000 ticks, above the 64-bit maximum of
    // 9223372036854775807, so this is the largest whole millisecond that fits.
    EXPECT_EQ(Span::fromMilliseconds(922337203685477).ticks(), INT64_C(9223372036854770000));
    EXPECT_EQ(Span::fromMilliseconds(-922337203685477).ticks(), INT64_C(-9223372036854770000));
    EXPECT_EQ(Span::fromMilliseconds(1).ticks(), 10000);
    EXPECT_EQ(Span::fromMilliseconds(0), Span());
    EXPECT_EQ(Span().ticks(), 0);
}

TEST(Span, FromMillisecondsBeyondBoundsThrows)
{
    struct Case {
        std::int64_t value;
        const char* message;
    };
    const Case cases[] = {
        {922337203685478, "milliseconds (922337203685478) out of range [-922337203685477, 922337203685477]"},
        {-922337203685478, "milliseconds (-922337203685478) out of range [-922337203685477, 922337203685477]"},
        {std::numeric_limits<std::int64_t>::min(),
         "milliseconds (-9223372036854775808) out of range [-922337203685477, 922337203685477]"},
    };
    for (const Case& c : cases) {
        try {
            Span::fromMilliseconds(c.value);
            // Reached when nothing was thrown; without it a factory that accepted the value would
            // pass unnoticed.
            ADD_FAILURE() << c.value;
        } catch (const Lang::OutOfRangeException& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(Testing::functionOf(e), "System::Time::Span::fromMilliseconds");
        }
    }
}

TEST(Span, ArithmeticWrapsAround)
{
    Span a = Span::fromMilliseconds(2);
    a += Span::fromMilliseconds(3);
    EXPECT_EQ(a.ticks(), 50000);
    a -= Span::fromMilliseconds(7);
    EXPECT_EQ(a.ticks(), -20000);
    EXPECT_EQ((a + Span::fromMilliseconds(2)).ticks(), 0);

    Span top = Span::fromMilliseconds(Span::MAX_MILLISECONDS);
    top += Span::fromMilliseconds(1);
    // The sum, 9223372036854780000, passes 2^63 by 4192, so it wraps to the minimum plus 4192.
    EXPECT_EQ(top.ticks(), std::numeric_limits<std::int64_t>::min() + 4192);
}

} // namespace
