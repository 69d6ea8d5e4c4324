/*
 * Checks that cloneDescriptionRow gives an equal row when the description can be written as a
 * line, and the default row when it cannot.
 */
#include "Legacy/RowCopy.h"

#include <gtest/gtest.h>

namespace {

TEST(RowCopyTest, ADescriptionCopiesThroughItsLine)
{
    struct Case {
        std::uint32_t id;
        RowText text;
        std::uint32_t copiedId; // 0 and "" for the default row
        RowText copiedText;
    };
    // The last text is built with its length because a plain literal would end at the zero byte
    // and become a valid "a".
    const Case cases[] = {
        {7, Lang::String("Plain"), 7, Lang::String("Plain")},
        {0xFFFFFFFF, Lang::String("say \"hi\"\r"), 0xFFFFFFFF, Lang::String("say \"hi\"\r")},
        {8, Lang::String(), 0, Lang::String()},                // breaks its rule
        {9, std::nullopt, 0, Lang::String()},
        {10, Lang::String("a^b"), 0, Lang::String()},          // a line cannot carry it
        {11, Lang::String("a\nb"), 0, Lang::String()},
        {12, Lang::String("a\0b", 3), 0, Lang::String()},
    };
    for (const Case& c : cases) {
        DescriptionRow source;
        source.id = c.id;
        source.text = c.text;
        const DescriptionRow copy = cloneDescriptionRow(source);
        EXPECT_EQ(copy.id, c.copiedId) << c.id;
        EXPECT_EQ(copy.text, c.copiedText) << c.id;
    }
}

} // namespace
