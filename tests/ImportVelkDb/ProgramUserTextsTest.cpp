// What the console shows for a user's mistakes, damaged inputs and an
// output's place that is refused: each text names the user's file as typed,
// the number typed and the real cause, beside the texts the converter always
// gave.

#include "ProgramFixture.h"

#include "ImportVelkDb/Defaults.h"
#include "Platform/ErrorText.h"
#include "Platform/FileHandle.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Testing::ChildOptions;
using Testing::ChildResult;
using Testing::ScratchDirectory;

// What a row made in the scratch directory, which is the run's working
// directory, and the run it asks for.
struct Setting {
    fs::path legacy;                    // a copy of the sample
    std::string typed;                  // the output as typed
    std::vector<std::string> arguments; // none: the run in both modes, a full conversion and a single item
    ChildOptions options;
    std::vector<std::unique_ptr<Platform::FileHandle>> held; // locks another process holds meanwhile
};

// One command and what the console shows for it; "<legacy>" and "<out>"
// stand for the legacy folder and the output as typed.
struct TextRow {
    const char* what;
    std::function<void(const fs::path& scratch, Setting& setting)> make; // damages the copy of the sample
    int status;
    std::vector<std::string> out; // what standard output holds, each in one piece
    std::string errors;           // what standard error begins with ("": it is empty)
    bool outWhole = false;        // out[0] is the whole of standard output
    bool errorsWhole = false;     // errors is the whole of standard error
};

void convert(Setting& setting)
{
    setting.arguments = {"-velb", setting.legacy.string(), "-diag", setting.typed};
}

// A full conversion of a copy of the sample in which that file holds nothing.
std::function<void(const fs::path&, Setting&)> emptied(const char* file)
{
    return [file](const fs::path&, Setting& setting) {
        Testing::writeBytes(setting.legacy / file, "");
        convert(setting);
    };
}

// The output scratch/<folder>/<name> as a good earlier conversion left it.
void earlierOutput(const fs::path& scratch, const std::string& folder, Setting& setting,
                   const std::string& name = "out.db")
{
    fs::create_directories(scratch / folder);
    Testing::writeBytes(scratch / folder / name, Testing::goodSampleOutput());
    setting.typed = folder + "/" + name;
}

// A run under that file-size limit over scratch/limit/out.db as a good
// earlier conversion left it.
std::function<void(const fs::path&, Setting&)> limitedOverEarlierOutput(std::uint64_t limit)
{
    return [limit](const fs::path& scratch, Setting& setting) {
        earlierOutput(scratch, "limit", setting);
        setting.options.fileSizeLimit = limit;
    };
}

// The pair that a good conversion made at scratch/<folder>/<name>.
void earlierPair(const fs::path& scratch, const std::string& folder, const std::string& name)
{
    fs::create_directories(scratch / folder);
    ASSERT_EQ(Testing::runConversion(Testing::sampleDirectory(), scratch / folder / name).status, 0);
}

std::unique_ptr<Platform::FileHandle> lockOf(const fs::path& file)
{
    auto handle = std::make_unique<Platform::FileHandle>();
    Platform::OpenOptions options;
    options.read = true;
    options.exclusiveLock = true;
    EXPECT_EQ(handle->open(file.string(), options), 0);
    return handle;
}

// The banner of a full conversion and its last line, with nothing between.
const char* const refusedConversion = "\nImporting VELB at <legacy> => <out>\nPlease wait .........\n\nFailed.\n";

// A single item of the bundled sample into the output: the arguments.
std::function<void(const fs::path&, Setting&)> sampleItem(std::vector<std::string> item)
{
    return [item](const fs::path&, Setting& setting) {
        setting.arguments = {"-diag", setting.typed};
        setting.arguments.insert(setting.arguments.end(), item.begin(), item.end());
    };
}

// What a single item of the bundled sample that fails shows: its banner,
// the Warning with why, and the line. shown is the item as the run text
// names it, id its eight hexadecimal digits.
std::string failedSampleItem(const std::string& shown, const std::string& id, const std::string& why)
{
    const std::string sample = Testing::sampleDirectory().string();
    std::string reason = why;
    for (std::size_t at = reason.find("<sample>"); at != std::string::npos; at = reason.find("<sample>", at))
        reason.replace(at, 8, sample);
    const std::string line = "Error: Import 0x" + id + " failed.\n";
    return "\nImporting " + shown + "\nfrom VELB = " + sample + " to <out>\nPlease wait .........\nWarning: " + line +
           "\n   " + reason + "\n   ImportVelb(4117) : ImportVelkDb::ImportVelb::importVelbSingleEntity\n" + line +
           "\nFailed.\n";
}

// Why an item of the sample's itemFile named name failed that Diag.txt has no entity for.
std::string withoutEntity(const std::string& itemFile, const std::string& name)
{
    return itemFile + " in <sample> holds it as \"" + name + "\", but Diag.txt there has no row named \"" + name +
           "\" of its kind, which its import needs";
}

std::string replaced(std::string text, const Setting& setting)
{
    for (const auto& [mark, path] : {std::pair<std::string, std::string>{"<legacy>", setting.legacy.string()},
                                     std::pair<std::string, std::string>{"<out>", setting.typed}})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
            text.replace(at, mark.size(), path);
    return text;
}

const std::vector<TextRow>& textRows()
{
    static const std::vector<TextRow> rows{
        {"an event the built-in table does not know, above 16 bits",
         [](const fs::path&, Setting& setting) { setting.arguments = {"-diag", setting.typed, "-event", "99999"}; },
         1,
         {"EventId = 99999 is invalid: the built-in event table does not know event 34463 (the low 16 bits of "
          "99999)\n\nFailed.\n"},
         "",
         true},
        // Single items that fail say why.
        {"a log item the folder lacks", sampleItem({"-log", "0x9999"}), 1,
         {failedSampleItem("LogId = 0x9999", "00009999", "<sample> does not hold it: LogItem.txt has no row of that id")},
         "", true},
        {"an event the built-in table knows by its low 16 bits, which the folder lacks",
         sampleItem({"-event", "65536"}), 1,
         {failedSampleItem("EventId = 65536", "00010000", "<sample> does not hold it: EventID.txt has no row of that id")},
         "", true},
        {"a log item without its entity", sampleItem({"-log", "0x1FEA"}), 1,
         {failedSampleItem("LogId = 0x1FEA", "00001FEA", withoutEntity("LogItem.txt", "Request Packet"))}, "", true},
        {"a subsystem response without its entity", sampleItem({"-srsp", "19/1"}), 1,
         {failedSampleItem("SubsysRspCmdId = 19/1", "00130001", withoutEntity("SubsysResponse.txt", "Power/Status Reply"))},
         "", true},
        {"a subsystem request without its entity", sampleItem({"-sreq", "18/5"}), 1,
         {failedSampleItem("SubsysReqCmdId = 18/5", "00120005", withoutEntity("SubsysRequest.txt", "Sensor Reset"))}, "",
         true},
        {"an event without its entity", sampleItem({"-event", "301"}), 1,
         {failedSampleItem("EventId = 301", "0000012D", withoutEntity("EventID.txt", "Charger Attached"))}, "", true},
        // Three items of the sample into the default output, one failing: the
        // two imported are not written either, and the run says so.
        {"three items, one of which fails",
         [](const fs::path&, Setting& setting) {
             fs::remove(System::hostFileName(ImportVelkDb::defaultOutputFile()));
             setting.arguments = {"-log", "0x1A2B", "0x9999", "0x1A30"};
         },
         1,
         {"\nDiag Struct Import Success.\n", "Error: Import 0x00009999 failed.\n",
          "\nNot written: LogId = 0x1A2B, LogId = 0x1A30 were imported, but a run in which an item failed leaves the "
          "output as it was.\n\nFailed.\n"},
         ""},
        {"a request row whose quoted category list is no clean list",
         [](const fs::path&, Setting& setting) {
             Testing::writeBytes(setting.legacy / "DiagRequest.txt",
                                 Testing::bytesOf(setting.legacy / "DiagRequest.txt") + "13^\"Dropped\"^\"1,x\"\n");
             convert(setting);
         },
         0,
         {"Warning: Legacy file \"Diag Request\" (DiagRequest.txt) was not read whole\n"
          "   1 problem: Invalid number (1)\n"
          "   DB [Diag Request] Invalid number, line 4, \"1,x\" read as 1 (13^\"Dropped\"^\"1,x\")\n",
          "\nDone.\n"},
         ""},
        {"an emptied entity file", emptied("Diag.txt"), 0,
         {"Warning: Legacy files without rows\n   Diag.txt in <legacy> holds no row: its table stays empty\n",
          "\nDone.\n"},
         ""},
        {"an emptied field file, which the struct file's problems come from", emptied("Field.txt"), 0,
         {"Warning: Legacy files without rows\n   Field.txt in <legacy> holds no row: its table stays empty\n",
          "Warning: Legacy file \"Struct\" (Struct.txt) was not read whole\n", "\nDone.\n"},
         ""},
        {"a file-size limit at a page's start, where a positioned write moves nothing",
         [](const fs::path&, Setting& setting) {
             setting.options.fileSizeLimit = 8192;
             convert(setting);
         },
         1,
         {},
         "Exception: Failed to write the output \"<out>\": pwrite failed: " + Platform::errorText(EFBIG).value() +
             "\n"},
        {"a named pipe as a legacy file",
         [](const fs::path&, Setting& setting) {
             fs::remove(setting.legacy / "LogItem.txt");
             EXPECT_EQ(::mkfifo((setting.legacy / "LogItem.txt").c_str(), 0600), 0);
             convert(setting);
         },
         1,
         {refusedConversion},
         "Legacy database file is not a regular file: <legacy>/LogItem.txt\n",
         true},
        {"a symbolic link as a legacy file",
         [](const fs::path&, Setting& setting) {
             fs::rename(setting.legacy / "LogItem.txt", setting.legacy / "items");
             fs::create_symlink(setting.legacy / "items", setting.legacy / "LogItem.txt");
             convert(setting);
         },
         1,
         {refusedConversion},
         "Legacy database file is a symbolic link: <legacy>/LogItem.txt\n",
         true},
        {"a directory as a legacy file",
         [](const fs::path&, Setting& setting) {
             fs::remove(setting.legacy / "LogItem.txt");
             fs::create_directory(setting.legacy / "LogItem.txt");
             convert(setting);
         },
         1,
         {refusedConversion},
         "Legacy database file names a directory: <legacy>/LogItem.txt\n",
         true},
        // The output's place, as typed relative to the working directory, in both modes.
        {"the output locked by another process",
         [](const fs::path& scratch, Setting& setting) {
             earlierOutput(scratch, "held", setting);
             setting.held.push_back(lockOf(scratch / "held" / "out.db"));
         },
         1,
         {},
         "The output \"<out>\" is in use: another process holds a lock on \"<out>\".\n",
         false,
         true},
        {"the companion locked by another process",
         [](const fs::path& scratch, Setting& setting) {
             earlierPair(scratch, "held", "out.bin");
             setting.typed = "held/out.bin";
             setting.held.push_back(lockOf(scratch / "held" / "out.db"));
         },
         1,
         {},
         "The output \"<out>\" is in use: another process holds a lock on \"held/out.db\".\n",
         false,
         true},
        {"an output at another pair's companion",
         [](const fs::path& scratch, Setting& setting) {
             earlierPair(scratch, "sq", "x.bin");
             setting.typed = "sq/x.db";
         },
         1,
         {},
         "Output database file is another database's companion: <out> (the companion of sq/x.bin)\n",
         false,
         true},
        {"a free name that another pair's main file claims as its companion",
         [](const fs::path& scratch, Setting& setting) {
             earlierPair(scratch, "sq", "x.bin");
             fs::rename(scratch / "sq" / "x.db", scratch / "sq" / "x.db.kept");
             setting.typed = "sq/x.db";
         },
         1,
         {},
         "Output database file is another database's companion: <out> (the companion of sq/x.bin)\n",
         false,
         true},
        {"an output whose companion is another pair's",
         [](const fs::path& scratch, Setting& setting) {
             earlierPair(scratch, "sq4", "r.bin");
             setting.typed = "sq4/r.dat";
         },
         1,
         {},
         "Output database companion file is another database's companion: sq4/r.db (the companion of sq4/r.bin; "
         "the output <out> would replace it)\n",
         false,
         true},
        {"a folder that does not exist", [](const fs::path&, Setting& setting) { setting.typed = "nodir/x.db"; }, 1,
         {},
         "The output \"<out>\" cannot be created: its folder \"nodir\" does not exist\n",
         false,
         true},
        {"a folder that does not exist before a \"..\"",
         [](const fs::path&, Setting& setting) { setting.typed = "none/../x.db"; }, 1, {},
         "The output \"<out>\" cannot be created: its folder \"none\" does not exist\n", false, true},
        // An existing output is written, not created.
        {"a file-size limit that the staging meets first", limitedOverEarlierOutput(0), 1, {},
         "Exception: Failed to write the output \"<out>\": "},
        {"a file-size limit of 1 KiB", limitedOverEarlierOutput(1024), 1, {},
         "Exception: Failed to write the output \"<out>\": "},
        {"a file-size limit of 100 KiB", limitedOverEarlierOutput(100 * 1024), 1, {},
         "Exception: Failed to write the output \"<out>\": "},
    };
    return rows;
}

// A run that fails leaves the output and its folder as they were.
TEST(ProgramUserTexts, NameTheFileTheNumberTypedAndTheCause)
{
    for (const TextRow& row : textRows()) {
        bool bothModes = false; // the row gave no arguments of its own
        for (const bool single : {false, true}) {
            if (single && !bothModes)
                break;
            SCOPED_TRACE(std::string(row.what) + (single ? ", single item" : ""));
            const ScratchDirectory scratch;
            Setting setting;
            setting.legacy = scratch.path() / "legacy";
            setting.typed = (scratch.path() / "out.db").string();
            Testing::copySample(setting.legacy);
            setting.options.workingDirectory = scratch.path();
            setting.options.timeLimit = 120; // a run that waits on a pipe fails instead of hanging
            row.make(scratch.path(), setting);
            bothModes = setting.arguments.empty();
            const std::vector<std::string> arguments =
                !bothModes ? setting.arguments
                : single   ? std::vector<std::string>{"-log", "0x1A2B", "-diag", setting.typed}
                           : std::vector<std::string>{"-velb", setting.legacy.string(), "-diag", setting.typed};
            const fs::path output = scratch.path() / setting.typed;
            const fs::path folder = output.parent_path();
            const auto namesIn = [](const fs::path& at) {
                return fs::exists(at) ? Testing::namesIn(at) : std::set<std::string>{};
            };
            const std::set<std::string> entries = namesIn(folder);
            const std::string bytes = Testing::bytesOf(output);

            const ChildResult run = Testing::runProgram(arguments, setting.options);
            EXPECT_EQ(run.signal, 0);
            EXPECT_EQ(run.status, row.status) << run.out << run.errors;
            if (row.outWhole) {
                EXPECT_EQ(run.out, replaced(row.out.at(0), setting));
            } else {
                for (const std::string& piece : row.out) {
                    EXPECT_NE(run.out.find(replaced(piece, setting)), std::string::npos)
                        << replaced(piece, setting) << "\nnot in\n" << run.out;
                }
            }
            const std::string errors = replaced(row.errors, setting);
            if (row.errorsWhole)
                EXPECT_EQ(run.errors, errors);
            else
                EXPECT_EQ(errors.empty() ? run.errors : run.errors.substr(0, errors.size()), errors);
            EXPECT_EQ(run.errors.find('\\'), std::string::npos) << run.errors;
            if (row.status != 0) {
                EXPECT_EQ(run.out.substr(run.out.size() - std::min<std::size_t>(run.out.size(), 9)), "\nFailed.\n")
                    << run.out;
                EXPECT_EQ(namesIn(folder), entries);
                EXPECT_TRUE(Testing::bytesOf(output) == bytes) << "the output changed";
            }
        }
    }
}

} // namespace
