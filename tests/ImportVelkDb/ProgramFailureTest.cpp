// Runs of the program that must fail: each ends "Failed." with exit code 1,
// says why on standard error, and leaves the output path as it was, with
// nothing beside it.

#include "ProgramFixture.h"
#include "StoredOutput.h"

#include "Db/Storage/RecordList.h"
#include "Db/Tables/Table.h"

#include "Platform/ErrorText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>


namespace {

namespace fs = std::filesystem;
using Testing::ChildOptions;
using Testing::ChildResult;
using Testing::ScratchDirectory;

// What a row made in its scratch directory.
struct Setup {
    fs::path legacy;                     // the legacy directory given
    fs::path output;                     // the output file watched, and given unless arguments are
    std::optional<std::uint64_t> limit;  // the child's file size limit
    bool readOnlyOutputDirectory = false; // the output's directory loses its write bits
    std::vector<std::string> arguments;   // the program's arguments; empty: a full conversion of legacy into output
};

// One failing run.
struct FailureRow {
    const char* what;
    bool holdsForRoot;       // false: root passes the check for the wrong reason
    bool overEarlierOutput;  // the row also runs over a good earlier output
    std::function<Setup(const fs::path& scratch)> make;
    std::vector<const char*> errorStarts; // standard error begins with one of these
    bool onlyOverEarlier = false;          // the row runs only over a good earlier output
    const char* told = "";                 // standard output holds this
};

Setup setupOf(const fs::path& legacy, const fs::path& output, std::optional<std::uint64_t> limit = std::nullopt,
              bool readOnlyOutputDirectory = false)
{
    Setup setup;
    setup.legacy = legacy;
    setup.output = output;
    setup.limit = limit;
    setup.readOnlyOutputDirectory = readOnlyOutputDirectory;
    return setup;
}

// The items of arguments imported from the bundled sample, the default
// legacy directory, into scratch/out/out.db.
Setup itemsInto(const fs::path& scratch, std::vector<std::string> arguments)
{
    fs::create_directories(scratch / "out");
    Setup setup = setupOf(Testing::sampleDirectory(), scratch / "out" / "out.db");
    setup.arguments = std::move(arguments);
    setup.arguments.push_back("-diag");
    setup.arguments.push_back(setup.output.string());
    return setup;
}

// A full conversion of the sample into the output typed as given, which
// names a directory; watched is the file beside it that must stay.
Setup directoryOutput(const fs::path& scratch, const std::string& typed, const fs::path& watched)
{
    Setup setup = setupOf(Testing::sampleDirectory(), watched);
    setup.arguments = {"-velb", Testing::sampleDirectory().string(), "-diag", (scratch / typed).string()};
    return setup;
}

const char* const namesDirectory = "Output database file names a directory: ";

// The sample copied to scratch/legacy, the output in scratch/out.
Setup sampleCopyInto(const fs::path& scratch)
{
    Testing::copySample(scratch / "legacy");
    fs::create_directories(scratch / "out");
    return setupOf(scratch / "legacy", scratch / "out" / "out.db");
}

// An output of single items, two log items and an event, with the one node
// of its table of events overwritten by the one node of its log items
// (records of the same size): every entry passes, and the events' walk
// meets two records for a count of one.
std::string outputWithRepeatedNode(const fs::path& scratch)
{
    const fs::path made = scratch / "made.db";
    EXPECT_EQ(Testing::runProgram({"-log", "0x1A2B", "-diag", made.string()}).status, 0);
    EXPECT_EQ(Testing::runProgram({"-log", "0x1A30", "-diag", made.string()}).status, 0);
    EXPECT_EQ(Testing::runProgram({"-event", "256", "-diag", made.string()}).status, 0);
    std::uint32_t events, logs;
    {
        const Rc::Pointer<Diag::Db::Database> database = Testing::Stored::openForReading(made);
        const Db::TableRecord eventRow = database->getEventsTable()->getTableRecord();
        const Db::TableRecord logRow = database->getLogsTable()->getTableRecord();
        EXPECT_GT(logRow.nRecords, eventRow.nRecords);
        EXPECT_GT(eventRow.nRecords, 0u);
        EXPECT_EQ(eventRow.headId, eventRow.tailId);
        EXPECT_EQ(logRow.headId, logRow.tailId);
        EXPECT_EQ(eventRow.recordSize, logRow.recordSize);
        events = eventRow.headId;
        logs = logRow.headId;
        database->close();
    }
    std::string bytes = Testing::bytesOf(made);
    fs::remove(made);
    constexpr std::size_t blockBytes = 512, pageBytes = 4096;
    bytes.replace(std::size_t{events} * blockBytes, pageBytes, bytes, std::size_t{logs} * blockBytes, pageBytes);
    return bytes;
}

const std::vector<FailureRow>& failureRows()
{
    static const std::vector<FailureRow> rows{
        {"missing legacy directory", true, true,
         [](const fs::path& scratch) {
             fs::create_directories(scratch / "out");
             return setupOf(scratch / "none", scratch / "out" / "out.db", std::nullopt);
         },
         {"Legacy database directory not found: "}},
        {"a directory named like a legacy file", true, true,
         [](const fs::path& scratch) {
             Setup setup = sampleCopyInto(scratch);
             fs::remove(setup.legacy / "Field.txt");
             fs::create_directory(setup.legacy / "Field.txt");
             return setup;
         },
         {"Legacy database file names a directory: "}},
        {"an unreadable legacy file", false, true,
         [](const fs::path& scratch) {
             Setup setup = sampleCopyInto(scratch);
             fs::permissions(setup.legacy / "Field.txt", fs::perms::none);
             return setup;
         },
         {"Legacy database file cannot be read: "}},
        {"a legacy file past the reader's limit", true, true,
         [](const fs::path& scratch) {
             Setup setup = sampleCopyInto(scratch);
             fs::resize_file(setup.legacy / "Struct.txt", 8388609);
             return setup;
         },
         {"Legacy database file cannot be read: "}},
        {"no output directory", true, false,
         [](const fs::path& scratch) {
             return setupOf(Testing::sampleDirectory(), scratch / "none" / "out.db", std::nullopt);
         },
         {"The output \""}},
        {"an output below a regular file", true, false,
         [](const fs::path& scratch) {
             Testing::writeBytes(scratch / "file", "a regular file");
             return setupOf(Testing::sampleDirectory(), scratch / "file" / "out.db", std::nullopt);
         },
         {"The output \""}},
        {"an output directory that is not writable", false, true,
         [](const fs::path& scratch) {
             fs::create_directories(scratch / "out");
             return setupOf(Testing::sampleDirectory(), scratch / "out" / "out.db", std::nullopt, true);
         },
         {"The output \""}},
        {"a full output location", true, true,
         [](const fs::path& scratch) {
             fs::create_directories(scratch / "out");
             return setupOf(Testing::sampleDirectory(), scratch / "out" / "out.db",
                          Testing::goodSampleOutput().size() / 2);
         },
         {"Exception: ", "Commit of "}},
        // Single items from the default legacy directory into a good file.
        {"a single item into a full output location", true, true,
         [](const fs::path& scratch) {
             Setup setup = itemsInto(scratch, {"-log", "0x1A2B"});
             setup.limit = Testing::goodSampleOutput().size() / 2;
             return setup;
         },
         {"Exception: "}, true},
        {"a single item into an output directory that is not writable", false, true,
         [](const fs::path& scratch) {
             Setup setup = itemsInto(scratch, {"-log", "0x1A2B"});
             setup.readOnlyOutputDirectory = true;
             return setup;
         },
         {"The output \""}, true},
        // Outputs that name a directory: nothing is read or made.
        {"an output that ends in a separator, beside a file of its name and \".db\"", true, true,
         [](const fs::path& scratch) {
             fs::create_directories(scratch / "out" / "sub");
             return directoryOutput(scratch, "out/sub/", scratch / "out" / "sub.db");
         },
         {namesDirectory}},
        {"a missing output directory ending in a separator", true, false,
         [](const fs::path& scratch) {
             fs::create_directories(scratch / "out");
             return directoryOutput(scratch, "out/od/", scratch / "out" / "od.db");
         },
         {namesDirectory}},
        {"an output that is a directory, beside its companion", true, true,
         [](const fs::path& scratch) {
             fs::create_directories(scratch / "out" / "out.bin");
             return directoryOutput(scratch, "out/out.bin", scratch / "out" / "out.db");
         },
         {namesDirectory}},
        // Single-item runs that fail publish nothing, whatever imported.
        {"a log item whose name no entity has, its record made on the way", true, false,
         [](const fs::path& scratch) { return itemsInto(scratch, {"-log", "0x1FEA"}); }, {""}},
        {"a log item the legacy database lacks", true, true,
         [](const fs::path& scratch) { return itemsInto(scratch, {"-log", "0x9999"}); }, {""}},
        // Another event, whose record type holds the union of the stored
        // events, into an output whose table of events repeats a node.
        {"a single item into an output whose table walks more records than it counts", true, false,
         [](const fs::path& scratch) {
             Setup setup = itemsInto(scratch, {"-event", "300"});
             Testing::writeBytes(setup.output, outputWithRepeatedNode(scratch));
             return setup;
         },
         {"Exception: "}},
        {"an item the output holds already", true, true,
         [](const fs::path& scratch) { return itemsInto(scratch, {"-log", "0x1A30"}); }, {""}, true,
         "Warning: Item already present\n   tblLogs already holds 0x00001A30\n"},
    };
    return rows;
}

// The directory of output made read-only while it lives, when asked.
class ReadOnlyDirectory {
public:
    ReadOnlyDirectory(const fs::path& directory, bool readOnly) : m_directory(directory), m_readOnly(readOnly)
    {
        if (m_readOnly)
            fs::permissions(m_directory, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    ~ReadOnlyDirectory()
    {
        if (m_readOnly)
            fs::permissions(m_directory, fs::perms::owner_all, fs::perm_options::add);
    }
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

private:
    fs::path m_directory; // the directory
    bool m_readOnly;      // its write bits are taken away
};

// Everything beside the output path, and the output's bytes.
struct OutputState {
    std::set<std::string> entries; // names in the output's directory; {"<none>"} without one
    std::string bytes;             // the output's bytes, or "<missing>"
};

OutputState outputState(const fs::path& output)
{
    OutputState state;
    std::error_code error;
    if (fs::is_directory(output.parent_path(), error))
        state.entries = Testing::namesIn(output.parent_path());
    else
        state.entries = {"<none>"};
    state.bytes = Testing::bytesOf(output);
    return state;
}

void expectFailedRun(const ChildResult& run, const std::vector<const char*>& errorStarts)
{
    EXPECT_EQ(run.status, 1);
    const std::string ending = "\nFailed.\n";
    EXPECT_TRUE(run.out.size() >= ending.size() && run.out.compare(run.out.size() - ending.size(), ending.size(),
                                                                  ending) == 0)
        << run.out;
    bool begins = false;
    for (const char* start : errorStarts)
        begins = begins || run.errors.rfind(start, 0) == 0;
    EXPECT_TRUE(begins) << run.errors;
}

// Every row whose holdsForRoot is forRoot, with nothing at the output path
// and, where the row allows one, over a good earlier output. The rows that
// root would pass run unprivileged.
void runRows(bool forRoot)
{
    for (const FailureRow& row : failureRows()) {
        if (row.holdsForRoot != forRoot)
            continue;
        for (const bool overEarlier : {false, true}) {
            if ((overEarlier && !row.overEarlierOutput) || (!overEarlier && row.onlyOverEarlier))
                continue;
            SCOPED_TRACE(std::string(row.what) + (overEarlier ? ", over an earlier output" : ""));
            const ScratchDirectory scratch;
            const Setup setup = row.make(scratch.path());
            if (overEarlier)
                Testing::writeBytes(setup.output, Testing::goodSampleOutput());
            if (!forRoot)
                Testing::giveToUnprivileged(scratch.path());
            const ReadOnlyDirectory guard(setup.output.parent_path(), setup.readOnlyOutputDirectory);
            const OutputState before = outputState(setup.output);

            ChildOptions options;
            options.fileSizeLimit = setup.limit;
            options.unprivileged = !forRoot;
            const ChildResult run = setup.arguments.empty()
                                        ? Testing::runConversion(setup.legacy, setup.output, options)
                                        : Testing::runProgram(setup.arguments, options);
            expectFailedRun(run, row.errorStarts);
            EXPECT_NE(run.out.find(row.told), std::string::npos) << run.out;

            const OutputState after = outputState(setup.output);
            EXPECT_EQ(after.entries, before.entries);
            EXPECT_TRUE(after.bytes == before.bytes) << "the output changed";
        }
    }
}

TEST(ProgramFailures, EndFailedAndLeaveTheOutputAsItWas)
{
    runRows(true);
}

TEST(ProgramFailures, UnreadableAndUnwritablePlacesEndFailedToo)
{
    if (!Testing::canRunUnprivileged(IVDB_PROGRAM))
        GTEST_SKIP() << "root cannot give up root here, or the program lies where others may not run it";
    runRows(false);
}

} // namespace

namespace {

// One run of the file size sweep: its own output directory, the earlier
// output it starts from, and the limit.
struct SweepRun {
    SweepRun(std::vector<std::string> arguments_, fs::path directory_, std::string earlier_, std::uint64_t limit_)
        : arguments(std::move(arguments_)), directory(std::move(directory_)), earlier(std::move(earlier_)),
          limit(limit_)
    {
    }

    std::vector<std::string> arguments; // the program's arguments; "<out>" stands for the output
    fs::path directory;                 // the output's directory, holding only the output
    std::string earlier;                // the earlier output's bytes
    std::uint64_t limit;                // the file size limit
    ChildResult result;                 // how it ended
};

// Runs every run, a few at a time: each is a process of its own.
void runAll(std::vector<SweepRun>& runs, const fs::path& workingDirectory)
{
    constexpr std::size_t parallel = 4;
    std::vector<std::thread> workers;
    std::atomic<std::size_t> next{0};
    for (std::size_t worker = 0; worker < parallel; ++worker)
        workers.emplace_back([&] {
            for (std::size_t at = next++; at < runs.size(); at = next++) {
                SweepRun& run = runs[at];
                std::vector<std::string> arguments = run.arguments;
                for (std::string& argument : arguments)
                    if (argument == "<out>")
                        argument = (run.directory / "out.db").string();
                ChildOptions options;
                options.workingDirectory = workingDirectory;
                options.fileSizeLimit = run.limit;
                run.result = Testing::runProgram(arguments, options);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
}

// A file size limit anywhere below what a run writes fails the run, which
// leaves the earlier output as it was and nothing beside it: a full
// conversion that also makes the record structs, at sizes spread over the
// length of its output, and a single item added to an output at sizes
// between the copy of the output and the output with the item.
TEST(ProgramFailures, AFileSizeLimitAnywhereEndsFailedAndLeavesTheOutputAsItWas)
{
    const ScratchDirectory scratch;
    Testing::copySample(scratch.path() / "VendorSample");
    const std::vector<std::string> full{"-velb", "VendorSample", "-diag", "<out>"};
    const std::vector<std::string> item{"-log", "0x1A2B", "-diag", "<out>"};

    // What the runs write without a limit: the whole conversion, and an
    // output of one event before and after the item is added.
    constexpr std::uint64_t noLimit = std::uint64_t{1} << 40;
    std::vector<SweepRun> unlimited{{full, scratch.path() / "full", "", noLimit},
                                    {{"-event", "256", "-diag", "<out>"}, scratch.path() / "base", "", noLimit}};
    for (const SweepRun& run : unlimited)
        fs::create_directories(run.directory);
    runAll(unlimited, scratch.path());
    for (const SweepRun& run : unlimited)
        ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.errors;
    const std::string fullBytes = Testing::bytesOf(unlimited[0].directory / "out.db");
    const std::string baseBytes = Testing::bytesOf(unlimited[1].directory / "out.db");
    SweepRun withItem{item, scratch.path() / "item", baseBytes, noLimit};
    fs::create_directories(withItem.directory);
    Testing::writeBytes(withItem.directory / "out.db", baseBytes);
    std::vector<SweepRun> added{withItem};
    runAll(added, scratch.path());
    ASSERT_EQ(added[0].result.status, 0) << added[0].result.out << added[0].result.errors;
    const std::uint64_t itemSize = Testing::bytesOf(withItem.directory / "out.db").size();
    ASSERT_GT(itemSize, baseBytes.size());

    std::vector<SweepRun> runs;
    constexpr std::uint64_t fullSizes = 24;
    for (std::uint64_t i = 0; i < fullSizes; ++i)
        runs.push_back({full, scratch.path() / ("full" + std::to_string(i)), Testing::goodSampleOutput(),
                        fullBytes.size() * i / fullSizes + 1});
    constexpr std::uint64_t itemSizes = 8;
    for (std::uint64_t i = 0; i < itemSizes; ++i)
        runs.push_back({item, scratch.path() / ("item" + std::to_string(i)), baseBytes,
                        baseBytes.size() + (itemSize - baseBytes.size()) * i / itemSizes});
    for (const SweepRun& run : runs) {
        fs::create_directories(run.directory);
        Testing::writeBytes(run.directory / "out.db", run.earlier);
    }
    runAll(runs, scratch.path());

    const std::string tooLarge = Platform::errorText(EFBIG).value();
    std::size_t told = 0;
    for (const SweepRun& run : runs) {
        SCOPED_TRACE(run.arguments[0] + " under a limit of " + std::to_string(run.limit) + " bytes");
        // Writes past the limit fail in the storage engine, whose exception
        // ends the run; no commit is refused first. Its cause is the host's.
        expectFailedRun(run.result, {"Exception: "});
        EXPECT_EQ(run.result.errors.find("Unknown Errno"), std::string::npos) << run.result.errors;
        if (run.result.errors.find(": " + tooLarge + "\n") != std::string::npos)
            ++told;
        EXPECT_EQ(Testing::namesIn(run.directory), std::set<std::string>{"out.db"});
        EXPECT_TRUE(Testing::bytesOf(run.directory / "out.db") == run.earlier) << "the output changed";
    }
    // Most runs stop at a write; the others at the flush the close makes.
    EXPECT_GT(told * 2, runs.size());
}

} // namespace
