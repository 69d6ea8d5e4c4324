#include "Db/Storage/KeyComparison.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Case {
    std::int32_t comparison;
    std::vector<unsigned char> a; // the keys; n is their length
    std::vector<unsigned char> b;
    bool aBeforeB;
    bool bBeforeA;
};

// Each key lies in a heap buffer of exactly n bytes, so that the sanitizer
// run catches a comparison that reads past n.
std::unique_ptr<unsigned char[]> exactCopy(const std::vector<unsigned char>& bytes)
{
    auto copy = std::make_unique<unsigned char[]>(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        copy[i] = bytes[i];
    return copy;
}

TEST(KeyComparison, OrdersByComparisonType)
{
    const Case cases[] = {
        {3, {0x7F}, {0x80}, true, false},                       // unsigned byte
        {7, {0x80}, {0x7F}, true, false},                       // signed byte
        {2, {0xFF, 0xFF, 0xFF}, {0x01, 0x00, 0x00}, true, false}, // -1 before 1
        {1, {0xFF, 0xFF, 0xFF}, {0x01, 0x00, 0x00}, false, true},
        {2, {0x00, 0xFF, 0x01}, {0xFF, 0x00, 0x01}, false, true}, // lower bytes unsigned
        // Little-endian: 00 01 is 256, 01 00 is 1.
        {1, {0x00, 0x01}, {0x01, 0x00}, false, true},
        {-1, {0x00, 0x01}, {0x01, 0x00}, false, true},
        {12, {0x00, 0x01}, {0x01, 0x00}, false, true},
        {42, {0x00, 0x01}, {0x01, 0x00}, false, true},
        {-5, {0x00, 0x01}, {0x01, 0x00}, false, true},
        {1, {0x12, 0x34}, {0x12, 0x34}, false, false},
        // Full widths.
        {4, {0xFF, 0x00}, {0x00, 0x01}, true, false},
        {5, {0xFF, 0xFF, 0xFF, 0x7F}, {0x00, 0x00, 0x00, 0x80}, true, false},
        {6, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 0, 0}, true, false},
        {8, {0x00, 0x80}, {0xFF, 0x7F}, true, false},
        {9, {0xFF, 0xFF, 0xFF, 0xFF}, {0x01, 0x00, 0x00, 0x00}, true, false},
        {10, {0, 0, 0, 0, 0, 0, 0, 0x80}, {0, 0, 0, 0, 0, 0, 0, 0}, true, false},
        {10, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, false, true}, // low words unsigned
        {10, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0, 0, 0, 0, 0}, true, false},
        // A key narrower than the width is ordered over its own bytes.
        {4, {0x80}, {0x7F}, false, true},
        {5, {0xFF, 0xFF, 0x7F}, {0x00, 0x00, 0x80}, true, false},
        {6, {0x00, 0x00, 0x00, 0x01}, {0xFF, 0xFF, 0xFF, 0x00}, false, true},
        {8, {0x80}, {0x7F}, true, false},
        {9, {0x00, 0x80}, {0xFF, 0x7F}, true, false},
        {10, {0xFF, 0xFF, 0xFF, 0xFF}, {0x01, 0x00, 0x00, 0x00}, true, false},
        {10, {0x00, 0x00, 0x80}, {0x00, 0x00, 0x7F}, true, false},
        // Narrow texts stop at a zero byte or at n.
        {0, {'a', 'b', 'c'}, {'a', 'b', 'd'}, true, false},
        {0, {'a', 'b', 0, 'x'}, {'a', 'b', 0, 'y'}, false, false},
        {0, {'a', 'b'}, {'a', 'b'}, false, false},
        {0, {'a', 0xE9}, {'a', 'z'}, false, true},
        // 16-bit texts: units unsigned, a zero unit ends the text, n / 2 units.
        {11, {'A', 0, 0, 0}, {'A', 0, 'B', 0}, true, false},
        {11, {0x00, 0x80}, {0x41, 0x00}, false, true},
        {11, {0x41, 0x00, 0x01}, {0x41, 0x00, 0x02}, false, false},
        {11, {0, 0, 'x', 0}, {0, 0, 'y', 0}, false, false},
        {11, {0x02, 0x01}, {0x01, 0x02}, true, false}, // units, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("comparison " + std::to_string(c.comparison) + ", n " + std::to_string(c.a.size()));
        const auto less = Db::keyComparison(c.comparison);
        const auto n = static_cast<std::uint32_t>(c.a.size());
        const auto a = exactCopy(c.a);
        const auto b = exactCopy(c.b);
        EXPECT_EQ(less(a.get(), b.get(), n), c.aBeforeB);
        EXPECT_EQ(less(b.get(), a.get(), n), c.bBeforeA);
    }
}

} // namespace
