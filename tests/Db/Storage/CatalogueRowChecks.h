#pragma once

// Checks shared by the tests of the built-in catalogue rows: the database's
// own and those other libraries add.
//
// The 64-bit members of packed rows may lie at 4-byte addresses; they are
// compared as copies (std::int64_t{...}), never through a reference.

#include "Db/Storage/EnumValueRecord.h"
#include "Db/Storage/FieldRecord.h"
#include "Db/Storage/TypeRecord.h"
#include "Support/StoredIds.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Testing {

template <class Text>
std::string textOf(const Text& text)
{
    return std::string(text.data(), text.length());
}

// Every byte after the text is zero: stored files are compared byte for byte.
template <class Text>
bool zeroTail(const Text& text)
{
    for (std::size_t i = text.length(); i < sizeof(Text); ++i)
        if (text.data()[i] != '\0')
            return false;
    return true;
}

// An enumeration-value row with its id, enumeration, name and value, and
// neither description nor flags.
inline void expectEnumValueRow(const Db::EnumValueRecord& row, std::int32_t id, std::int32_t parentId,
                               const std::string& name, std::int64_t value)
{
    EXPECT_EQ(row.id, id);
    EXPECT_EQ(row.parentId, parentId);
    EXPECT_EQ(textOf(row.name), name);
    EXPECT_TRUE(zeroTail(row.name));
    EXPECT_EQ(std::int64_t{row.value}, value);
    EXPECT_EQ(row.descId, none);
    EXPECT_EQ(std::int64_t{row.flags}, 0);
}

// What every built-in type row holds, whoever adds it.
inline void expectCommonTypeValues(const Db::TypeRecord& row)
{
    EXPECT_EQ(row.parentTypeId, none);
    EXPECT_EQ(row.count, 1);
    EXPECT_EQ(row.minCount, 1);
    EXPECT_EQ(row.maxCount, 1);
    EXPECT_EQ(row.ptr, 0);
    EXPECT_EQ(row.formatId, none);
    EXPECT_EQ(row.extractorId, 0xFFFFFFFFu);
    EXPECT_EQ(row.printFormatId, -1);
    EXPECT_EQ(row.printArgId, 0);
}

// What every built-in field row holds, whoever adds it; descriminator and
// condition keep 0 where a field made at run time holds -1.
inline void expectCommonFieldValues(const Db::FieldRecord& row)
{
    EXPECT_EQ(row.validCount, none);
    EXPECT_EQ(row.validValue, none);
    EXPECT_EQ(row.descId, none);
    EXPECT_EQ(row.ptr, 0u);
    EXPECT_EQ(row.fieldRef, none);
    EXPECT_EQ(row.unitId, none);
    EXPECT_EQ(row.formatId, none);
    EXPECT_EQ(row.descriminator, 0);
    EXPECT_EQ(row.condition, 0);
    EXPECT_EQ(row.extractorId, 0xFFFFFFFFu);
    EXPECT_EQ(row.printerId, 0xFFFFFFFFu);
    EXPECT_EQ(row.spare, 0u);
    EXPECT_EQ(row.reserved[0], 0u);
    EXPECT_EQ(row.reserved[1], 0u);
    EXPECT_EQ(row.validation, 0u);
    EXPECT_EQ(row.invalidValueTag, none);
    EXPECT_EQ(row.visibility, 0u);
    EXPECT_EQ(row.minOffset, 0u);
    EXPECT_EQ(row.maxOffset, 0u);
    EXPECT_EQ(row.minLength, 0u);
    EXPECT_EQ(row.maxLength, 0u);
    EXPECT_EQ(row.minCount, 0u);
    EXPECT_EQ(row.maxCount, 0u);
    EXPECT_EQ(row.tti, 0u);
    EXPECT_EQ(row.ttiFrame, none);
    EXPECT_EQ(row.ttiSubframe, none);
    EXPECT_EQ(row.maxTtiFrame, 0);
    EXPECT_EQ(row.maxTtiSubframe, 0u);
}

} // namespace Testing
