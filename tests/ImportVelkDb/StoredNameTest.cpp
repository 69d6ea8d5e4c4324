#include "ImportVelkDb/StoredName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ImportVelkDb::StoredNameText;

// The value's bytes, and whether every byte after them is zero.
std::string valueOf(const StoredNameText& name)
{
    return std::string(name.data(), name.length());
}

bool zeroAfterValue(const StoredNameText& name)
{
    for (std::size_t i = name.length(); i < 256; ++i)
        if (name.data()[i] != '\0')
            return false;
    return true;
}

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(StoredName, LegacyTextBecomesUtf8CutOnACharacterBoundary)
{
    const struct {
        std::string legacy; // Windows-1252 with references
        std::string stored; // the UTF-8 value
    } cases[] = {
        {"Colour", "Colour"},
        {"", ""},
        {"Caf\xE9 &#x4E2D;", "Caf\xC3\xA9 \xE4\xB8\xAD"},
        {"\x80uro", "\xE2\x82\xACuro"},
        {std::string("a\0b", 3), "a"},
        // 300 bytes 0xE9: 128 two-byte characters fill 256 bytes.
        {std::string(300, '\xE9'), repeated("\xC3\xA9", 128)},
        // 255 ASCII and one two-byte character: the character does not fit.
        {std::string(255, 'a') + "\xE9", std::string(255, 'a')},
        // Exactly 256 bytes, with no terminator left.
        {std::string(256, 'a'), std::string(256, 'a')},
        {std::string(257, 'a'), std::string(256, 'a')},
        // A four-byte character that would straddle the end.
        {std::string(254, 'a') + "&#x1F600;", std::string(254, 'a')},
        {std::string(252, 'a') + "&#x1F600;", std::string(252, 'a') + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        const StoredNameText name = ImportVelkDb::storedName(c.legacy);
        EXPECT_EQ(valueOf(name), c.stored) << c.legacy.size();
        EXPECT_TRUE(zeroAfterValue(name)) << c.legacy.size();
    }
}

TEST(StoredName, Utf8TextIsCutAlike)
{
    const std::string eAcute = "\xC3\xA9";
    const struct {
        std::string utf8;
        std::string stored;
    } cases[] = {
        {"Union of " + eAcute, "Union of " + eAcute},
        {std::string(255, 'a') + eAcute, std::string(255, 'a')},
        {repeated(eAcute, 200), repeated(eAcute, 128)},
        {std::string(253, 'a') + "\xE4\xB8\xAD" + "b", std::string(253, 'a') + "\xE4\xB8\xAD"},
        // Bytes that are no UTF-8 are kept, and a long run of continuation
        // bytes is cut where the room ends.
        {"\xFF\xFE", "\xFF\xFE"},
        {std::string(300, '\x80'), std::string(256, '\x80')},
        {std::string("x\0y", 3), "x"},
    };
    for (const auto& c : cases) {
        const StoredNameText name = ImportVelkDb::storedNameUtf8(c.utf8);
        EXPECT_EQ(valueOf(name), c.stored) << c.utf8.size();
        EXPECT_TRUE(zeroAfterValue(name)) << c.utf8.size();
    }
}

TEST(StoredName, EqualLegacyNamesCompareEqualStored)
{
    // Lookups compare the stored form of a legacy name with stored names.
    EXPECT_EQ(ImportVelkDb::storedName("Caf\xE9").compare(ImportVelkDb::storedNameUtf8("Caf\xC3\xA9")), 0);
    EXPECT_NE(ImportVelkDb::storedName("Caf\xE9").compare(ImportVelkDb::storedName("Cafe")), 0);
}

} // namespace
