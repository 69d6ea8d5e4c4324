/*
 * Checks that narrowToFloat rounds a double to the nearest float and gives an infinity of the same
 * sign when the value is too large. The table closes in on the border from both sides.
 */
#include "Lang/FloatNarrowing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Lang::narrowToFloat;

constexpr float largest = std::numeric_limits<float>::max();
constexpr float infinity = std::numeric_limits<float>::infinity();
// Half an ulp above the largest float: the tie that rounds to infinity.
constexpr double halfway = 340282356779733661637539395458142568448.0;

TEST(FloatNarrowing, RoundsToNearestAndSaturatesAsIeeeRoundingDoes)
{
    struct Case {
        double input;
        float expected;
    };
    const Case cases[] = {
        {0.1, 0.1f},
        {-2.5, -2.5f},
        {1e-50, 0.0f},
        {static_cast<double>(largest), largest},
        {std::nextafter(halfway, 0.0), largest},
        {-std::nextafter(halfway, 0.0), -largest},
        {halfway, infinity},
        {-halfway, -infinity},
        {1e300, infinity},
        {-1e300, -infinity},
        {std::numeric_limits<double>::infinity(), infinity},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowToFloat(c.input), c.expected) << c.input;
    // Kept out of the table because a NaN is not equal even to itself.
    EXPECT_TRUE(std::isnan(narrowToFloat(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
