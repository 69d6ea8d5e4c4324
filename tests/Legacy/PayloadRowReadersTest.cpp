/*
 * Checks what the readers of entity, field and struct files do with rows whose keys repeat. The
 * entity table keeps them all without a message, while the field and struct tables keep the last
 * one and log a warning. Lines that fail to parse are mixed in to show that they turn the result
 * false but do not cost the other rows.
 */
#include "Legacy/PayloadRowReaders.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/RecordingLog.h"

#include <gtest/gtest.h>

namespace {

using Testing::LegacyDirectory;
using Testing::LoggedMessage;
using Testing::RecordingLog;
using Messages = std::vector<LoggedMessage>;

TEST(PayloadRowReadersTest, EntitiesOfEqualKeyIdsAreAllKeptInFileOrder)
{
    // The texts "0x10" and "16" give the same key id, so three rows share it and stay in file
    // order, after the row with 2.
    LegacyDirectory dir({{"Diag.txt",
                          {"5^\"0x10\"^\"Second key\"^-1^-1", "5^\"16\"^\"First\"^1^-1", "5^\"2\"^\"Lower\"^-1^-1",
                           "5^\"16\"^\"Again\"^2^-1", "13^\"1\"^\"Bad\"^-1^-1"}}});
    RecordingLog log;
    DiagTable table;
    EXPECT_FALSE(readDiagFile(dir.legacyFile("Diag.txt").c_str(), table, true, "Diag", &log));
    EXPECT_EQ(log.messages(), (Messages{{2, "DB [Diag] Parsing error, line 4 (13^\"1\"^\"Bad\"^-1^-1)"}}));
    ASSERT_EQ(table.size(), 4u);
    auto it = table.begin();
    EXPECT_EQ(it++->second.name, "Lower");
    EXPECT_EQ(it++->second.name, "Second key");
    EXPECT_EQ(it++->second.name, "First");
    EXPECT_EQ(it++->second.name, "Again");
}

TEST(PayloadRowReadersTest, FieldAndStructFilesReplaceDuplicateKeys)
{
    LegacyDirectory dir({{"Field.txt", {"1^\"A\"^8^0^1^0", "2^\"B\"^8^0^1^0", "1^\"C\"^16^0^3^0"}},
                         {"Struct.txt",
                          {"10^0^0^1^\"a\"^-1^0^\"\"", "10^1^0^2^\"b\"^-1^0^\"\"", "10^0^0^2^\"c\"^-1^0^\"\"",
                           "10^2^2^0^\"pad\"^-1^0^\"\""}}});
    RecordingLog log;
    FieldTable fields;
    StructTable fragments;
    EXPECT_TRUE(readFieldFile(dir.legacyFile("Field.txt").c_str(), fields, false, "Field", &log));
    EXPECT_FALSE(readStructFile(dir.legacyFile("Struct.txt").c_str(), fragments, false, "Struct", &log));
    EXPECT_EQ(log.messages(), (Messages{{1, "DB [Field] Duplicate key, line 2 (1^\"C\"^16^0^3^0)"},
                                        {1, "DB [Struct] Duplicate key, line 2 (10^0^0^2^\"c\"^-1^0^\"\")"},
                                        {2, "DB [Struct] Parsing error, line 3 (10^2^2^0^\"pad\"^-1^0^\"\")"}}));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields.at(1).name, "C");
    ASSERT_EQ(fragments.size(), 2u);
    EXPECT_EQ(fragments.at({10, 0}).name, "c");
}

} // namespace
