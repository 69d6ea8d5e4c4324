/*
 * Checks that a trace line puts the level as two hex digits in brackets before the text, and that
 * the shared log stays silent.
 */
#include "Legacy/cDB2TraceLog.h"

#include <gtest/gtest.h>

namespace {

TEST(TraceLogTest, FormatsTheLevelInHexBeforeTheText)
{
    EXPECT_EQ(cDB2TraceLog::traceLine("DB [Enum] Invalid file name", 2), "[0x02] DB [Enum] Invalid file name\n");
    EXPECT_EQ(cDB2TraceLog::traceLine("x", 255), "[0xFF] x\n");
}

TEST(TraceLogTest, SharedLogTakesEveryMessageAndShowsNothing)
{
    cDB2StatusLog& log = cDB2TraceLog::shared();
    EXPECT_EQ(&log, &cDB2TraceLog::shared());
    // Both streams are captured before the first message, so output from any of the four calls
    // would show.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log.log(Lang::String("DB [Field] Parsing error, line 0 (x)"), 2);
    log.log(Lang::String(), 1);
    log.log("notice", 0);
    log.log(static_cast<const char*>(nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
