#include "ImportVelkDb/OutputFile.h"

#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ImportVelkDb::OutputFile;

// The output and its companion are named as typed; the path is what the
// rules read.
TEST(OutputFile, NamesTheOutputAndItsCompanionAsTyped)
{
    const struct {
        std::string typed;
        std::string path;      // the path written, as the host names it
        std::string companion; // the companion as typed; empty: none
    } cases[] = {
        {"x.db", "x.db", ""},
        {"x.bin", "x.bin", "x.db"},
        {"./d/../x.bin", "x.bin", "./d/../x.db"},
        {"d//x.BIN", "d//x.BIN", "d//x.db"},
        {"/tmp/./caf\xC3\xA9.bin", "/tmp/caf\xC3\xA9.bin", "/tmp/./caf\xC3\xA9.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const OutputFile output(System::systemPath(c.typed), c.typed);
        EXPECT_EQ(System::hostFileName(output.path()), c.path);
        EXPECT_EQ(output.typed(), c.typed);
        EXPECT_EQ(output.typedCompanion(), c.companion);
        EXPECT_EQ(output.companion().str().empty(), c.companion.empty());
    }
    // The narrow text of messages: Windows-1252.
    const OutputFile accented(System::systemPath("./caf\xC3\xA9.bin"), "./caf\xC3\xA9.bin");
    EXPECT_EQ(accented.shown(), "./caf\xE9.bin");
    EXPECT_EQ(accented.shownCompanion(), "./caf\xE9.db");
}

// An output that was not typed is named as its path is shown.
TEST(OutputFile, AnOutputNotTypedIsNamedAsShown)
{
    const OutputFile output(System::systemPath("/tmp/d/../out.bin"));
    EXPECT_EQ(output.typed(), "/tmp/out.bin");
    EXPECT_EQ(output.shown(), "/tmp/out.bin");
    EXPECT_EQ(output.typedCompanion(), "/tmp/out.db");
}

} // namespace
