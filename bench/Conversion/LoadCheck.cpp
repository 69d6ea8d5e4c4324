/*
 * Loads a generated legacy database through the importer and compares what arrives in its tables
 * with the generator's own counts. checkLoad first tests the written files against the loader list
 * and the size limit, then runs the load with a KeptMessages log attached, and last compares row
 * counts by file name. A mismatch is appended to faults and the check goes on, so one call can
 * report several.
 */
#include "Conversion/LoadCheck.h"

#include "ImportVelkDb/ImportLoaders.h"
#include "ImportVelkDb/ImportVelb.h"
#include "ImportVelkDb/LegacyFileCheck.h"
#include "Legacy/cDB2StatusLog.h"
#include "System/HostPath.h"

#include <functional>
#include <map>

namespace ConversionBench {
namespace {

// Keeps what the legacy database reports.
class KeptMessages : public cDB2StatusLog {
public:
    void log(const Lang::String& text, std::int32_t level) override { log(text.c_str(), level); }
    void log(const char* text, std::int32_t /*level*/) override
    {
        // Null and empty texts are dropped, so they add no fault in checkLoad.
        if (text != nullptr && *text != '\0')
            messages.emplace_back(text);
    }

    std::vector<std::string> messages; // every message, in order
};

// The number of rows of each table the converter loads, by its file.
std::map<std::string, std::size_t> loadedRows(const cTempDB& db)
{
    return {
        {"Field.txt", db.m_fieldRows.size()},
        {"Struct.txt", db.m_structRows.size()},
        {"Diag.txt", db.m_diagRows.size()},
        {"Enum.txt", db.m_enums.size()},
        {"EnumEntry.txt", db.m_enumEntries.size()},
        {"FormatSpecifier.txt", db.m_formatSpecifiers.size()},
        {"FormatSpecifierEx.txt", db.m_extFormatSpecifiers.size()},
        {"DiagReqCategory.txt", db.m_diagRequestCategories.size()},
        {"DiagRspCategory.txt", db.m_diagResponseCategories.size()},
        {"DiagRequest.txt", db.m_diagRequests.size()},
        {"DiagResponse.txt", db.m_diagResponses.size()},
        {"SubsysReqCategory.txt", db.m_subsysRequestCategories.size()},
        {"SubsysRspCategory.txt", db.m_subsysResponseCategories.size()},
        {"SubsysRequest.txt", db.m_subsysRequests.size()},
        {"SubsysResponse.txt", db.m_subsysResponses.size()},
        {"EventCategory.txt", db.m_eventCategories.size()},
        {"EventID.txt", db.m_events.size()},
        {"LogCategory.txt", db.m_logCategories.size()},
        {"LogItem.txt", db.m_logItems.size()},
        {"MessageCategory.txt", db.m_messageCategories.size()},
        {"MessageLevel.txt", db.m_messageLevels.size()},
        {"NVCategory.txt", db.m_nvCategories.size()},
        {"NVItem.txt", db.m_nvItems.size()},
        {"Description.txt", db.m_descriptions.size()},
    };
}

} // namespace

bool checkLoad(const std::filesystem::path& directory, const Bench::LegacyGenerator::RowCounts& written,
               std::vector<std::string>& faults)
{
    // faults may arrive with the caller's entries; the result depends only on those added past
    // this size.
    const std::size_t faultsBefore = faults.size();
    for (const ImportVelkDb::ImportLoader& loader : ImportVelkDb::importLoaders)
        for (const LegacyFileIndex file : loader.files)
            if (written.count(legacyFileNames[file]) == 0)
                faults.push_back(std::string("not written: ") + legacyFileNames[file]);
    for (const auto& [name, rows] : written) {
        // This entry counts entities, not the rows of a file, so there is no file size to ask for.
        if (name == Bench::LegacyGenerator::entitiesWithStruct)
            continue;
        const std::uintmax_t bytes = std::filesystem::file_size(directory / name);
        if (bytes > ImportVelkDb::maxLegacyFileSize)
            faults.push_back(name + " holds " + std::to_string(bytes) + " bytes, above the reader's limit");
    }

    // Declared before the importer, so it outlives the importer that is given its address.
    KeptMessages messages;
    ImportVelkDb::ImportVelb importer(nullptr);
    importer.m_pLog = &messages;
    const Lang::String text = System::systemPath(directory.string()).toString() + "\\";
    // A false result does not end the check: messages and row counts are still compared.
    if (!importer.load(text.c_str(), false))
        faults.push_back("the load gives false");
    // Levels are not kept, so a message of any level fails the check, even when the load gave
    // true.
    for (const std::string& message : messages.messages)
        faults.push_back("reported: " + message);

    for (const auto& [name, rows] : loadedRows(importer)) {
        const auto found = written.find(name);
        // A file the generator did not count is expected to give 0 rows: an empty table passes, a
        // filled one is a fault.
        const std::size_t expected = found == written.end() ? 0 : found->second;
        if (rows != expected)
            faults.push_back(name + ": " + std::to_string(rows) + " rows loaded of " + std::to_string(expected));
    }
    // Row counts alone would not show a row that loaded but lost its struct, which structId -1
    // marks.
    std::size_t withStruct = 0;
    for (const auto& [key, row] : importer.m_diagRows)
        if (row.structId != -1)
            ++withStruct;
    const auto entities = written.find(Bench::LegacyGenerator::entitiesWithStruct);
    // Unlike for the tables above, a missing count is a fault here even when withStruct is 0.
    if (entities == written.end() || withStruct != entities->second)
        faults.push_back("entities with a struct: " + std::to_string(withStruct) + " loaded");
    return faults.size() == faultsBefore;
}

} // namespace ConversionBench
