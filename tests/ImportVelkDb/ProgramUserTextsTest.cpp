// What the console shows for a user's mistakes and damaged inputs: each
// text names the user's file, the number typed and the real cause, beside
// the texts the converter always gave.

#include "ProgramFixture.h"

#include "Platform/ErrorText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Testing::ChildOptions;
using Testing::ChildResult;
using Testing::ScratchDirectory;

// One command and what the console shows for it; "<legacy>" and "<out>"
// stand for the legacy folder and the output as typed.
struct TextRow {
    const char* what;
    std::function<std::vector<std::string>(const fs::path& legacy, const fs::path& output, ChildOptions& options)>
        make; // damages the copy of the sample at legacy; the arguments
    int status;
    std::vector<std::string> out; // what standard output holds, each in one piece
    std::string errors;           // what standard error begins with ("": it is empty)
    bool outWhole = false;        // out[0] is the whole of standard output
};

std::vector<std::string> conversion(const fs::path& legacy, const fs::path& output)
{
    return {"-velb", legacy.string(), "-diag", output.string()};
}

// The banner of a full conversion and its last line, with nothing between.
const char* const refusedConversion = "\nImporting VELB at <legacy> => <out>\nPlease wait .........\n\nFailed.\n";

std::string replaced(std::string text, const fs::path& legacy, const fs::path& output)
{
    for (const auto& [mark, path] : {std::pair<std::string, std::string>{"<legacy>", legacy.string()},
                                     std::pair<std::string, std::string>{"<out>", output.string()}})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
            text.replace(at, mark.size(), path);
    return text;
}

const std::vector<TextRow>& textRows()
{
    static const std::vector<TextRow> rows{
        {"an event the built-in table does not know, above 16 bits",
         [](const fs::path&, const fs::path& output, ChildOptions&) {
             return std::vector<std::string>{"-diag", output.string(), "-event", "99999"};
         },
         1,
         {"EventId = 99999 is invalid: the built-in event table does not know event 34463 (the low 16 bits of "
          "99999)\n\nFailed.\n"},
         "",
         true},
        {"a request row whose quoted category list is no clean list",
         [](const fs::path& legacy, const fs::path& output, ChildOptions&) {
             Testing::writeBytes(legacy / "DiagRequest.txt",
                                 Testing::bytesOf(legacy / "DiagRequest.txt") + "13^\"Dropped\"^\"1,x\"\n");
             return conversion(legacy, output);
         },
         0,
         {"Warning: Legacy file \"Diag Request\" (DiagRequest.txt) was not read whole\n"
          "   1 problem: Invalid number (1)\n"
          "   DB [Diag Request] Invalid number, line 4, \"1,x\" read as 1 (13^\"Dropped\"^\"1,x\")\n",
          "\nDone.\n"},
         ""},
        {"an emptied entity file",
         [](const fs::path& legacy, const fs::path& output, ChildOptions&) {
             Testing::writeBytes(legacy / "Diag.txt", "");
             return conversion(legacy, output);
         },
         0,
         {"Warning: Legacy files without rows\n   Diag.txt in <legacy> holds no row: its table stays empty\n",
          "\nDone.\n"},
         ""},
        {"an emptied field file, which the struct file's problems come from",
         [](const fs::path& legacy, const fs::path& output, ChildOptions&) {
             Testing::writeBytes(legacy / "Field.txt", "");
             return conversion(legacy, output);
         },
         0,
         {"Warning: Legacy files without rows\n   Field.txt in <legacy> holds no row: its table stays empty\n",
          "Warning: Legacy file \"Struct\" (Struct.txt) was not read whole\n", "\nDone.\n"},
         ""},
        {"a file-size limit at a page's start, where a positioned write moves nothing",
         [](const fs::path& legacy, const fs::path& output, ChildOptions& options) {
             options.fileSizeLimit = 8192;
             return conversion(legacy, output);
         },
         1,
         {},
         "Exception: Failed to write the output \"<out>\": pwrite failed: " + Platform::errorText(EFBIG).value() +
             "\n"},
        {"a named pipe as a legacy file",
         [](const fs::path& legacy, const fs::path& output, ChildOptions&) {
             fs::remove(legacy / "LogItem.txt");
             EXPECT_EQ(::mkfifo((legacy / "LogItem.txt").c_str(), 0600), 0);
             return conversion(legacy, output);
         },
         1,
         {refusedConversion},
         "Legacy database file is not a regular file: <legacy>/LogItem.txt\n",
         true},
        {"a symbolic link as a legacy file",
         [](const fs::path& legacy, const fs::path& output, ChildOptions&) {
             fs::rename(legacy / "LogItem.txt", legacy / "items");
             fs::create_symlink(legacy / "items", legacy / "LogItem.txt");
             return conversion(legacy, output);
         },
         1,
         {refusedConversion},
         "Legacy database file is a symbolic link: <legacy>/LogItem.txt\n",
         true},
        {"a directory as a legacy file",
         [](const fs::path& legacy, const fs::path& output, ChildOptions&) {
             fs::remove(legacy / "LogItem.txt");
             fs::create_directory(legacy / "LogItem.txt");
             return conversion(legacy, output);
         },
         1,
         {refusedConversion},
         "Legacy database file names a directory: <legacy>/LogItem.txt\n",
         true},
    };
    return rows;
}

TEST(ProgramUserTexts, NameTheFileTheNumberTypedAndTheCause)
{
    for (const TextRow& row : textRows()) {
        SCOPED_TRACE(row.what);
        const ScratchDirectory scratch;
        const fs::path legacy = scratch.path() / "legacy";
        const fs::path output = scratch.path() / "out.db";
        Testing::copySample(legacy);
        ChildOptions options;
        options.timeLimit = 120; // a run that waits on a pipe fails instead of hanging
        const std::vector<std::string> arguments = row.make(legacy, output, options);
        const ChildResult run = Testing::runProgram(arguments, options);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, row.status) << run.out << run.errors;
        if (row.outWhole) {
            EXPECT_EQ(run.out, replaced(row.out.at(0), legacy, output));
        } else {
            for (const std::string& piece : row.out) {
                EXPECT_NE(run.out.find(replaced(piece, legacy, output)), std::string::npos)
                    << replaced(piece, legacy, output) << "\nnot in\n" << run.out;
            }
        }
        const std::string errors = replaced(row.errors, legacy, output);
        EXPECT_EQ(errors.empty() ? run.errors : run.errors.substr(0, errors.size()), errors);
        // A run that failed left no output.
        EXPECT_TRUE(row.status == 0 || !fs::exists(output));
    }
}

} // namespace
