/*
 * Runs the table readers over small files written into a LegacyDirectory, then checks the rows
 * kept, the return values and the exact log messages. Duplicate keys and repaired fields are
 * logged with level 1 and leave the result true. Rows that cannot be parsed are logged with level
 * 2 and make it false, but the other rows of the file are still stored.
 */
#include "Legacy/ItemRowReaders.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/RecordingLog.h"

#include <gtest/gtest.h>

namespace {

using Testing::LegacyDirectory;
using Testing::LoggedMessage;
using Testing::RecordingLog;
using Messages = std::vector<LoggedMessage>;

TEST(ItemRowReadersTest, KeysDecideWhichRowsAreDuplicates)
{
    // Keys are compared as parsed values, not as text: 0x10 with "1" and 16 with a bare 1 are the
    // same OTA key, {16, 1}. The row with "1,2" has a longer id list and so a key of its own.
    LegacyDirectory dir({{"MessageLevel.txt", {"5^2^\"First\"^\"1\"", "5^3^\"Other\"^\"1\"", "5^2^\"Second\"^\"1\""}},
                         {"OTAType.txt", {"0x10^\"1\"^\"A\"^\"1\"", "0x10^\"1,2\"^\"B\"^\"1\"", "16^1^\"C\"^\"1\""}}});
    RecordingLog log;
    MessageLevelTable levels;
    OtaTypeTable otaTypes;
    EXPECT_TRUE(readMessageLevelFile(dir.legacyFile("MessageLevel.txt").c_str(), levels, false, "Message Level", &log));
    EXPECT_TRUE(readOtaTypeFile(dir.legacyFile("OTAType.txt").c_str(), otaTypes, false, "OTA Type", &log));
    EXPECT_EQ(log.messages(), (Messages{{1, "DB [Message Level] Duplicate key, line 2 (5^2^\"Second\"^\"1\")"},
                                        {1, "DB [OTA Type] Duplicate key, line 2 (16^1^\"C\"^\"1\")"}}));
    ASSERT_EQ(levels.size(), 2u);
    // The later duplicate replaces the earlier row, so the name is "Second" and the table holds
    // two rows.
    EXPECT_EQ(levels.at({5, 2}).name, "Second");
    ASSERT_EQ(otaTypes.size(), 2u);
    EXPECT_EQ(otaTypes.at({16, 1}).name, "C");
    EXPECT_EQ(otaTypes.at({16, 1, 2}).name, "B");
}

TEST(ItemRowReadersTest, EveryReaderFillsItsTableAndReportsWhatItDropped)
{
    // Faults are spread over the files: an id of 256 above the request limit, a missing category
    // column, a category token that is no number, and a doubled caret. The log item and display
    // rows are expected to produce no message.
    LegacyDirectory dir({{"DiagRequest.txt", {"1^\"R\"^\"1\"", "256^\"R\"^\"1\""}},
                         {"SubsysRequest.txt", {"1^2^\"S\"^\"1\"", "1^2^\"S\""}},
                         {"EventID.txt", {"3^\"E\"^\"1,x\"^-1"}},
                         {"LogItem.txt", {"0x1A2B^\"L\"^\"1\"^0"}},
                         {"NVItem.txt", {"4^\"N\"^^\"1\"^-1"}},
                         {"Display.txt", {"5^\"D\"^\"1\"^\"\""}}});
    RecordingLog log;
    DiagRequestTable requests;
    SubsysRequestTable subsystems;
    EventTable events;
    LogItemTable logItems;
    NvItemTable nvItems;
    DisplayTable displays;
    EXPECT_FALSE(readDiagRequestFile(dir.legacyFile("DiagRequest.txt").c_str(), requests, false, "Diag Request", &log));
    EXPECT_FALSE(readSubsysRequestFile(dir.legacyFile("SubsysRequest.txt").c_str(), subsystems, false,
                                       "Subsystem Request", &log));
    EXPECT_TRUE(readEventFile(dir.legacyFile("EventID.txt").c_str(), events, false, "Event ID", &log));
    EXPECT_TRUE(readLogItemFile(dir.legacyFile("LogItem.txt").c_str(), logItems, false, "Log Item", &log));
    EXPECT_TRUE(readNvItemFile(dir.legacyFile("NVItem.txt").c_str(), nvItems, false, "NV Item", &log));
    EXPECT_TRUE(readDisplayFile(dir.legacyFile("Display.txt").c_str(), displays, false, "Display", &log));
    // The bare empty field of the NV row is reported and passed over, so "1" is still read as the
    // categories and -1 as the description. The quoted empty description of the display row goes
    // unreported.
    EXPECT_EQ(log.messages(), (Messages{{2, "DB [Diag Request] Parsing error, line 1 (256^\"R\"^\"1\")"},
                                        {2, "DB [Subsystem Request] Parsing error, line 1 (1^2^\"S\")"},
                                        {1, "DB [Event ID] Invalid number, line 0, \"1,x\" read as 1 (3^\"E\"^\"1,x\"^-1)"},
                                        {1, "DB [NV Item] Empty field, line 0 (4^\"N\"^^\"1\"^-1)"}}));
    // The valid first row stays although the reader returned false.
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(subsystems.size(), 1u);
    EXPECT_EQ(events.at(3).categoryIds, (IdSet{1}));
    // 0x1A2B is 6699 in decimal.
    EXPECT_EQ(logItems.begin()->first, 6699u);
    EXPECT_EQ(nvItems.at(4).descriptionId, -1);
    // An empty quoted description is stored as -1.
    EXPECT_EQ(displays.at(5).descriptionId, -1);
}

} // namespace
