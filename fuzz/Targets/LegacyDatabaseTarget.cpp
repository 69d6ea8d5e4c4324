#include "Targets/LegacyDatabaseTarget.h"

#include "Targets/FuzzInput.h"
#include "Targets/ScratchDirectory.h"

#include "Legacy/ModelEquality.h"

#include "Lang/Exception.h"
#include "Legacy/LegacyFiles.h"
#include "Legacy/cDB2StatusLog.h"
#include "Legacy/cDB2TextFile.h"
#include "Legacy/cTempDB.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef IVDB_SAMPLE_LEGACY_DIRECTORY
#error "The build defines IVDB_SAMPLE_LEGACY_DIRECTORY"
#endif

namespace Fuzz {
namespace {

// The files a load reads; the others are never written.
constexpr std::array<LegacyFileIndex, 28> readFiles = {
    FieldFile, StructFile, DiagFile, EnumFile, EnumEntryFile, FormatSpecifierFile, FormatSpecifierExFile,
    DiagReqCategoryFile, DiagRspCategoryFile, DiagRequestFile, DiagResponseFile, SubsysReqCategoryFile,
    SubsysRspCategoryFile, SubsysRequestFile, SubsysResponseFile, EventCategoryFile, EventIdFile,
    LogCategoryFile, LogItemFile, MessageCategoryFile, MessageLevelFile, OtaCategoryFile, OtaTypeFile,
    NvCategoryFile, NvItemFile, DescriptionFile, DisplayCategoryFile, DisplayFile,
};

// Drops every message: the load's outcome is what is checked.
class SilentLog : public cDB2StatusLog {
public:
    void log(const Lang::String&, std::int32_t) override {}
    void log(const char*, std::int32_t) override {}
};

std::string readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One directory for the process, holding what the current input asks for.
// It remembers what each file holds, so that an input rewrites only the
// files that differ from the last one's; the directory's content depends on
// the current input alone.
class LegacyScratch {
public:
    LegacyScratch()
    {
        const std::filesystem::path sample = IVDB_SAMPLE_LEGACY_DIRECTORY;
        for (std::size_t i = 0; i < readFiles.size(); ++i)
            m_sample[i] = readWhole(sample / legacyFileNames[readFiles[i]]);
    }
    LegacyScratch(const LegacyScratch&) = delete;
    LegacyScratch& operator=(const LegacyScratch&) = delete;

    static LegacyScratch& shared()
    {
        static LegacyScratch scratch;
        return scratch;
    }

    // The sample's bytes of the file at place (an index of readFiles).
    const std::string& sample(std::size_t place) const { return m_sample[place]; }

    // Makes the files what wanted says, a missing file where it holds nothing.
    void put(const std::array<std::optional<std::string>, readFiles.size()>& wanted)
    {
        for (std::size_t i = 0; i < readFiles.size(); ++i) {
            if (wanted[i] == m_current[i])
                continue;
            if (wanted[i])
                m_files.put(legacyFileNames[readFiles[i]], *wanted[i]);
            else
                m_files.remove(legacyFileNames[readFiles[i]]);
            m_current[i] = wanted[i];
        }
    }

    // The directory the way the importer names it, with a trailing "\".
    std::string directory() const { return m_files.path().string() + "\\"; }
    // The directory the writer saves a loaded model into.
    std::string savedDirectory() const { return m_saved.path().string() + "\\"; }

    std::string file(std::size_t place) const { return (m_files.path() / legacyFileNames[readFiles[place]]).string(); }

private:
    ScratchDirectory m_files{"ivdb-fuzz-legacy-"};                        // the input's files
    ScratchDirectory m_saved{"ivdb-fuzz-saved-"};                         // the writer's
    std::array<std::string, readFiles.size()> m_sample;                   // the bundled sample's files
    std::array<std::optional<std::string>, readFiles.size()> m_current{}; // what each file holds now
};

// Saves a model that loaded with the writer and loads the files again: the
// tables must come back as they were, a text that was absent (not quoted)
// as the empty text the writer puts in its place. No loaded text holds the
// column separator or a line break, which the writer cannot save.
void saveAndReload(cTempDB& loaded, LegacyScratch& scratch, bool withDescriptions)
{
    if (!loaded.saveTextFiles(scratch.savedDirectory().c_str(), withDescriptions))
        broken("the writer saves a model that loaded");
    SilentLog log;
    cTempDB reloaded;
    reloaded.m_pLog = &log;
    if (!reloaded.load(scratch.savedDirectory().c_str(), withDescriptions))
        broken("a saved model loads again");
    Testing::compareTables(loaded, reloaded, [](const char* table, bool same) {
        if (!same) {
            std::fprintf(stderr, "%s differs\n", table);
            broken("a saved model loads again with equal tables");
        }
    }, Testing::Texts::absentAsEmpty);
}

void readLines(const std::string& path, std::size_t size)
{
    cDB2TextFile file(path.c_str());
    Lang::String line;
    std::size_t lines = 0;
    while (file.readLine(line)) {
        if (line.find('\n') != Lang::String::npos)
            broken("a line holds no line feed");
        if (++lines > size + 1)
            broken("a file has no more lines than bytes");
    }
}

} // namespace

void runLegacyDatabase(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > maxInputSize)
        return;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t count = 1 + (data[0] & 3);
    const bool withDescriptions = (data[0] & 4) != 0;
    const bool onSample = (data[0] & 8) != 0;

    LegacyScratch& scratch = LegacyScratch::shared();
    std::array<std::optional<std::string>, readFiles.size()> wanted{};
    if (onSample)
        for (std::size_t i = 0; i < readFiles.size(); ++i)
            wanted[i] = scratch.sample(i);
    std::vector<std::size_t> places;
    std::size_t cursor = 1;
    for (std::size_t n = 0; n < count && cursor < size; ++n, ++cursor)
        places.push_back(data[cursor] % readFiles.size());
    for (std::size_t n = 0; n < places.size(); ++n) {
        std::string part;
        if (cursor <= size) {
            const std::size_t end = n + 1 == places.size() ? std::string_view::npos
                                                           : input.find(fileSeparator, cursor);
            part = std::string(input.substr(cursor, end == std::string_view::npos ? end : end - cursor));
            cursor = end == std::string_view::npos ? size + 1 : end + fileSeparator.size();
        }
        wanted[places[n]] = std::move(part); // a later part for the same file wins
    }
    scratch.put(wanted);

    SilentLog log;
    cTempDB db;
    db.m_pLog = &log;
    if (db.load(scratch.directory().c_str(), withDescriptions))
        saveAndReload(db, scratch, withDescriptions);
    for (std::size_t place : places)
        readLines(scratch.file(place), size);
}

} // namespace Fuzz
