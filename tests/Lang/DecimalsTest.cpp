#include <gtest/gtest.h>

#include <cmath>

#include "Lang/Decimals.h"

namespace {

struct RoundCase {
    double x;
    int n;
    double rounded;
    double ceiled;
};

TEST(Decimals, RoundsHalvesAwayFromZeroAndCeilsUp)
{
    const RoundCase cases[] = {
        {2.5, 0, 3.0, 3.0},
        {-2.5, 0, -3.0, -2.0},
        {0.125, -2, 0.13, 0.13},
        {1.001, -2, 1.0, 1.01},
        {-1.009, -2, -1.01, -1.0},
        {11.0, 1, 10.0, 20.0},
        {15.0, 1, 20.0, 20.0},
        {-15.0, 1, -20.0, -10.0},
        {1234.5678, -3, 1234.568, 1234.568},
        {0.0, -5, 0.0, 0.0},
        // Adding the half would round the sum up on its own.
        {0.49999999999999994, 0, 0.0, 1.0},
        {-0.49999999999999994, 0, 0.0, 0.0},
        {4503599627370497.0, 0, 4503599627370497.0, 4503599627370497.0},
        {-4503599627370497.0, 0, -4503599627370497.0, -4503599627370497.0},
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(c.rounded, Lang::roundDecimals(c.x, c.n)) << c.x << " " << c.n;
        EXPECT_EQ(c.ceiled, Lang::ceilDecimals(c.x, c.n)) << c.x << " " << c.n;
    }
}

TEST(Decimals, PositionsBeyondTheRangeOfADoubleLeaveTheValueDefined)
{
    // 10^400 overflows: the value has no digits that far out and stays as it is.
    EXPECT_EQ(0.5, Lang::roundDecimals(0.5, -400));
    EXPECT_EQ(1e300, Lang::roundDecimals(1e300, -20));
    EXPECT_EQ(0.0, Lang::roundDecimals(0.0, -400));
    // A multiple of 10^400 is zero for every finite double.
    EXPECT_EQ(0.0, Lang::roundDecimals(5.0, 400));
    EXPECT_TRUE(std::isinf(Lang::ceilDecimals(5.0, 400)));
    EXPECT_EQ(0.0, Lang::ceilDecimals(-5.0, 400));
    EXPECT_EQ(3.0, Lang::roundDecimals(3.0, INT32_MIN));
}

} // namespace
