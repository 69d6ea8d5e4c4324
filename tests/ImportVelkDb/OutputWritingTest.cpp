/*
 * Runs throwing steps through writingOutput and checks the message that comes out against a table
 * of expected texts. Each row pairs an OutputStep with a callable that throws; the callable runs
 * once bare and once wrapped, so the wrapped failure can be held to the bare one's location. Two
 * closing checks cover the exception type and a step that succeeds.
 */
#include "ImportVelkDb/OutputWriting.h"

#include "Lang/ErrnoException.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "System/Io/OpenRefused.h"
#include "Win32/Exception.h"

#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

namespace {

using ImportVelkDb::OutputStep;
using ImportVelkDb::writingOutput;

// The path being written differs from the name in the messages, so a refused open can match the
// output only through the path its exception carries.
const System::Path staged("/w/.ivdb-0-x.bin/new/x.bin");
const std::string shown = "./out/../x.bin";
const std::string prefix = "Failed to write the output \"./out/../x.bin\": ";

// Whether a failure is told as one to write the output is decided by the
// step and, for a refused open, by the file; the location stays.
TEST(OutputWriting, AHostFailureIsToldAsOneToWriteTheOutputUnlessItNamesIt)
{
    const std::string fwrite = "fwrite failed: " + Lang::ErrnoException::errorText(EFBIG);
    const std::string refused = "Failed to Open File \"./out/../x.bin\": " + Lang::ErrnoException::errorText(EACCES);
    const std::string companion = "Failed to Open File \"./out/../x.db\": " + Lang::ErrnoException::errorText(EACCES);
    const std::string created =
        "Failed to create the output \"./out/../x.bin\": " + Lang::ErrnoException::errorText(ENOENT);
    const Win32::Exception denied(EACCES);
    // Keep the refused main file second: cases[1] is thrown again after the loop.
    const struct {
        const char* what;
        OutputStep step;
        std::function<void()> fail;
        std::string message;
    } cases[] = {
        {"a write", OutputStep::database,
         [] { LANG_THROW("System::Io::File::write", Lang::ErrnoException("fwrite failed", EFBIG)); }, prefix + fwrite},
        {"the main file refused", OutputStep::database,
         [] {
             // Carries the very path given to writingOutput, so the message stays without the
             // prefix.
             LANG_THROW("System::Io::File::open",
                        System::Io::OpenRefused(staged, "Failed to Open File \"./out/../x.bin\"", EACCES));
         },
         refused},
        {"the companion refused", OutputStep::database,
         [] {
             // Same exception type and step as the row above, but x.db is not the staged x.bin, so
             // the prefix is added.
             LANG_THROW("System::Io::File::open",
                        System::Io::OpenRefused(System::Path("/w/.ivdb-0-x.bin/new/x.db"),
                                                "Failed to Open File \"./out/../x.db\"", EACCES));
         },
         prefix + companion},
        {"the staging's own", OutputStep::staging,
         [] {
             // An ErrnoException gets the prefix in the database step but not in the staging step;
             // the Win32::Exception below gets it even there.
             LANG_THROW("FilePublish::StagedOutput::StagedOutput",
                        Lang::ErrnoException("Failed to create the output \"./out/../x.bin\"", ENOENT));
         },
         created},
        {"a step of the staging", OutputStep::staging,
         [] { LANG_THROW("FilePublish::StagedOutput::publish", Win32::Exception(EACCES)); }, prefix + denied.what()},
        {"no host failure", OutputStep::database,
         [] { LANG_THROW("System::Io::File::open", Lang::Exception("File: ./out/../x.bin already exists.")); },
         "File: ./out/../x.bin already exists."},
    };
    for (const auto& c : cases) {
        // The bare run supplies the location expected of the wrapped one.
        const Testing::Thrown own = Testing::thrown<Lang::Exception>(c.fail);
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { writingOutput(shown, staged, c.step, c.fail); }),
                  Testing::Thrown(c.message, own.second))
            << c.what;
    }
    // What names the output passes as it is thrown.
    EXPECT_EQ(Testing::thrown<System::Io::OpenRefused>(
                  [&] { writingOutput(shown, staged, OutputStep::database, cases[1].fail); })
                  .first,
              refused);
    // A step that does not throw has its result handed back.
    EXPECT_EQ(writingOutput(shown, staged, OutputStep::database, [] { return 7; }), 7);
}

} // namespace
