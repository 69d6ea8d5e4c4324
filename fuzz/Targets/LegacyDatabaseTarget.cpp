#include "Targets/LegacyDatabaseTarget.h"

#include "Targets/FuzzInput.h"
#include "Targets/LegacyFolder.h"
#include "Targets/ScratchDirectory.h"

#include "Legacy/ModelEquality.h"

#include "ImportVelkDb/LegacyFileCheck.h"
#include "ImportVelkDb/LoadReport.h"
#include "Lang/Exception.h"
#include "Legacy/LegacyFileOpen.h"
#include "Legacy/LegacyFiles.h"
#include "Legacy/cDB2StatusLog.h"
#include "Legacy/cDB2TextFile.h"
#include "Legacy/cTempDB.h"
#include "System/HostPath.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace Fuzz {
namespace {

// Keeps the display name of every message; the load's outcome is what is
// checked.
class NamingLog : public cDB2StatusLog {
public:
    void log(const Lang::String& text, std::int32_t) override
    {
        const Lang::String name = ImportVelkDb::LoadReport::displayNameOf(text);
        if (std::find(legacyDisplayNames.begin(), legacyDisplayNames.end(), name) != legacyDisplayNames.end())
            m_namesFile = true;
    }
    void log(const char* text, std::int32_t level) override
    {
        if (text != nullptr)
            log(Lang::String(text), level);
    }

    // Whether a message named one of the legacy files.
    bool namedFile() const noexcept { return m_namesFile; }

private:
    bool m_namesFile = false; // a message named a legacy file
};

class SilentLog : public cDB2StatusLog {
public:
    void log(const Lang::String&, std::int32_t) override {}
    void log(const char*, std::int32_t) override {}
};

// The folder and the writer's directory of the process.
struct LegacyScratch {
    LegacyFolder folder{"ivdb-fuzz-legacy-"};
    ScratchDirectory saved{"ivdb-fuzz-saved-"};

    static LegacyScratch& shared()
    {
        static LegacyScratch scratch;
        return scratch;
    }
};

// Saves a model that loaded with the writer and loads the files again: the
// tables must come back as they were, a text that was absent (not quoted)
// as the empty text the writer puts in its place. No loaded text holds the
// column separator or a line break, which the writer cannot save.
void saveAndReload(cTempDB& loaded, const ScratchDirectory& saved, bool withDescriptions)
{
    const std::string directory = saved.path().string() + "\\";
    if (!loaded.saveTextFiles(directory.c_str(), withDescriptions))
        broken("the writer saves a model that loaded");
    SilentLog log;
    cTempDB reloaded;
    reloaded.m_pLog = &log;
    if (!reloaded.load(directory.c_str(), withDescriptions))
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

// Whether the converter's check refuses the folder, naming what it refuses.
bool refusedByCheck(const LegacyFolder& folder)
{
    std::ostringstream errors;
    if (ImportVelkDb::checkLegacyFiles(System::systemPath(folder.path().string()), errors))
        return false;
    const std::string text = errors.str();
    bool named = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        named = named || text.find((folder.path() / entry.path().filename()).string()) != std::string::npos;
    if (!named) {
        std::fprintf(stderr, "%s", text.c_str());
        broken("a refused folder's refusal names the file that caused it");
    }
    return true;
}

// Whether the folder lacks a file the loaders read.
bool lacksFile(const LegacyFolder& folder)
{
    for (const LegacyFileIndex file : loadedFiles)
        if (findLegacyFile((folder.path() / legacyFileNames[file]).string()).empty())
            return true;
    return false;
}

} // namespace

void runLegacyDatabase(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > maxInputSize)
        return;
    LegacyScratch& scratch = LegacyScratch::shared();
    LegacyFolder& folder = scratch.folder;
    if (!folder.put(std::string_view(reinterpret_cast<const char*>(data), size)))
        return;

    const bool refused = refusedByCheck(folder);
    NamingLog log;
    cTempDB db;
    db.m_pLog = &log;
    if (db.load(folder.directory().c_str(), folder.withDescriptions()))
        saveAndReload(db, scratch.saved, folder.withDescriptions());
    else if (!refused && !log.namedFile() && !lacksFile(folder))
        broken("a load that fails names the file that failed it, or lacks one");
    // A file at the readers' limit, which the load has just read, is not read
    // again: it would double the cost of the costliest inputs.
    for (const LegacyFolder::GivenFile& file : folder.givenFiles())
        if (file.size < cDB2TextFile::maxSize)
            readLines((folder.path() / file.name).string(), file.size);
}

} // namespace Fuzz
