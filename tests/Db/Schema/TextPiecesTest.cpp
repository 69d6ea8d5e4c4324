/*
 * Checks how Db::cutIntoPieces splits UTF-8 text into pieces of at most 63 bytes without parting a
 * character. One loop runs a table of cases and compares the piece lengths, then the pieces joined
 * together.
 */
#include "Db/Schema/TextPieces.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;           // what the case shows
    std::string text;           // UTF-8 or stray bytes
    std::vector<std::size_t> sizes; // the expected piece lengths
};

TEST(TextPieces, CutsAtMost63BytesOnCharacterBoundaries)
{
    const std::string e = "\xC3\xA9";            // two bytes
    const std::string euro = "\xE2\x82\xAC";     // three bytes
    const std::string clef = "\xF0\x9D\x84\x9E"; // four bytes
    // No start of a character is in reach to step back to, so these 70 bytes are cut at the full
    // 63, leaving 7.
    const std::string stray(70, '\x80');         // continuation bytes without a lead
    // With 62 letters before it, the two-byte character would end at byte 64, so the first cut
    // falls back to 62 and the second piece has 2 + 1 = 3 bytes.
    const Case cases[] = {
        {"empty", "", {}},
        {"one byte", "a", {1}},
        {"exactly one piece", std::string(63, 'a'), {63}},
        {"one byte over", std::string(64, 'a'), {63, 1}},
        {"two whole pieces", std::string(126, 'a'), {63, 63}},
        {"two-byte character across the boundary", std::string(62, 'a') + e + "b", {62, 3}},
        {"two-byte character ending the piece", std::string(61, 'a') + e + "b", {63, 1}},
        {"three-byte character across the boundary", std::string(61, 'a') + euro, {61, 3}},
        {"four-byte character across the boundary", std::string(60, 'a') + clef + clef, {60, 8}},
        {"four-byte character ending the piece", std::string(59, 'a') + clef + "b", {63, 1}},
        {"stray continuation bytes", stray, {63, 7}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> pieces = Db::cutIntoPieces(c.text, 63);
        std::vector<std::size_t> sizes;
        std::string joined;
        for (std::string_view piece : pieces) {
            sizes.push_back(piece.size());
            joined += piece;
        }
        EXPECT_EQ(sizes, c.sizes) << c.name;
        // Joining shows bytes lost, doubled or out of order, which matching lengths alone would
        // hide.
        EXPECT_EQ(joined, c.text) << c.name;
    }
}

} // namespace
