// The loading of a legacy directory into the model: the folder, the
// loaders and the order of a whole load.

#include "Legacy/CategoryLinks.h"
#include "Legacy/DescriptionIds.h"
#include "Legacy/ItemRowReaders.h"
#include "Legacy/LegacyFiles.h"
#include "Legacy/LegacyReport.h"
#include "Legacy/PayloadRowReaders.h"
#include "Legacy/SimpleRowReaders.h"
#include "Legacy/cTempDB.h"
#include "Platform/FileStatus.h"
#include "System/HostPath.h"
#include "System/Path.h"
#include "Xtl/Format.h"

#include <exception>

namespace {

// Reads one file of folder into table under the file's display name.
template <class Table, class Reader>
bool readInto(const Lang::String& folder, LegacyFileIndex file, Table& table, Reader reader, cDB2StatusLog* sink,
              bool keepDuplicates = false)
{
    // Joins the two parts without a separator, so folder has to end in one already; folderFor sees
    // to that.
    const Lang::String path = folder + legacyFileNames[file];
    // The reader decides the result; its messages carry the display name, not the path that was
    // opened.
    return reader(path.c_str(), table, keepDuplicates, legacyDisplayNames[file], sink);
}

// An item file, its category file and the links between them, the links
// reported under the item file's display name.
template <class ItemTable, class Reader>
bool readItems(const Lang::String& folder, LegacyFileIndex itemFile, ItemTable& items, Reader reader,
               LegacyFileIndex categoryFile, CategoryTable& categories, cDB2StatusLog* sink)
{
    // Each later call stands to the left of "&& result", so it runs even after a failure and its
    // own reports still appear; the pattern recurs in the loaders below.
    bool result = readInto(folder, itemFile, items, reader, sink);
    result = readInto(folder, categoryFile, categories, readCategoryFile, sink) && result;
    // The links are checked last because both tables must be filled, and they are checked on
    // whatever was read even when one of the two files failed.
    return checkCategoryLinks(categories, items, legacyDisplayNames[itemFile], sink) && result;
}

} // namespace

// Turns a caller's path into the folder text to use: null or empty means the current directory
// ".", and a path that cannot be converted or is not a directory gives no value. The text comes
// back as the caller wrote it; the host name serves only for the lookup.
std::optional<Lang::String> cTempDB::resolveDirectory(const char* path)
{
    if (path == nullptr || *path == '\0')
        return Lang::String(".");
    std::string hostName;
    try {
        // The conversion throws for text that has no host form; catching it here makes such a path
        // an ordinary invalid directory instead of ending the load with an exception.
        hostName = System::hostFileNameOfText(Lang::String(path));
    } catch (const std::exception&) {
        return std::nullopt; // names nothing on this host
    }
    if (!Platform::queryFileStatus(hostName).directory)
        return std::nullopt;
    return Lang::String(path);
}

// Resolves directory and readies it for readInto. firstFile plays no part in the lookup: it only
// picks the display name that the error is reported under, so the caller passes the first file it
// would have read.
std::optional<Lang::String> cTempDB::folderFor(const char* directory, LegacyFileIndex firstFile, cDB2StatusLog* sink)
{
    std::optional<Lang::String> folder = cTempDB::resolveDirectory(directory);
    if (!folder) {
        reportLegacy(sink,
                     Xtl::format("DB [%s] Invalid directory (%s)", legacyDisplayNames[firstFile],
                                 directory == nullptr ? "" : directory),
                     LegacyLevel::error);
        return std::nullopt;
    }
    *folder += "\\";
    // The added backslash is what readInto relies on: "C:\data" gives "C:\data\", and a null or
    // empty directory gives ".\".
    return folder;
}

// Loads the text files, then resolves the struct specifiers, even after a failed read, so that a
// partly loaded model gets this step too. Both have to succeed for a true result.
bool cTempDB::load(const char* directory, bool withDescriptions)
{
    const bool result = loadTextFiles(directory, withDescriptions);
    return resolveStructSpecifiers() && result;
}

// Runs the loaders one after another and goes on past failures. Each loader resolves the directory
// itself, so an invalid one is reported once per loader, under different file names, and not just
// once for the whole load.
bool cTempDB::loadTextFiles(const char* directory, bool withDescriptions)
{
    clear();
    // Keeps the path as given, not the resolved folder. A later merge takes its last segment as
    // the prefix for copied extended format specifiers: "C:\data\dbA" gives "dbA", while a null
    // directory leaves the path empty and the copies without a prefix.
    m_path = directory == nullptr ? "" : directory;
    bool result = loadDiagRequests(directory);
    result = loadEvents(directory) && result;
    result = loadLogItems(directory) && result;
    result = loadMessageLevels(directory) && result;
    result = loadOtaTypes(directory) && result;
    result = loadNvItems(directory) && result;
    result = loadDisplays(directory) && result;
    result = loadEnums(directory) && result;
    result = loadStructsAndDiags(directory) && result;
    // Comes last because loadDescriptions checks the description ids of rows that the loaders
    // above have read. Without descriptions those ids stay unchecked.
    if (withDescriptions)
        result = loadDescriptions(directory) && result;
    return result;
}

// Reads four pairs of item and category files from a folder resolved once. Requests and responses
// have the same row layout and share a reader; the two subsystem pairs share another.
bool cTempDB::loadDiagRequests(const char* directory)
{
    const auto folder = folderFor(directory, DiagRequestFile, m_pLog);
    if (!folder)
        return false;
    bool result = readItems(*folder, DiagRequestFile, m_diagRequests, readDiagRequestFile, DiagReqCategoryFile,
                            m_diagRequestCategories, m_pLog);
    result = readItems(*folder, DiagResponseFile, m_diagResponses, readDiagRequestFile, DiagRspCategoryFile,
                       m_diagResponseCategories, m_pLog) &&
             result;
    result = readItems(*folder, SubsysRequestFile, m_subsysRequests, readSubsysRequestFile, SubsysReqCategoryFile,
                       m_subsysRequestCategories, m_pLog) &&
             result;
    result = readItems(*folder, SubsysResponseFile, m_subsysResponses, readSubsysRequestFile, SubsysRspCategoryFile,
                       m_subsysResponseCategories, m_pLog) &&
             result;
    return result;
}

// Checks for duplicate names once the events are in the table, also when a file failed, and a
// finding there makes the load false.
bool cTempDB::loadEvents(const char* directory)
{
    const auto folder = folderFor(directory, EventIdFile, m_pLog);
    if (!folder)
        return false;
    bool result =
        readItems(*folder, EventIdFile, m_events, readEventFile, EventCategoryFile, m_eventCategories, m_pLog);
    return checkDuplicateEventNames() && result;
}

bool cTempDB::loadLogItems(const char* directory)
{
    const auto folder = folderFor(directory, LogItemFile, m_pLog);
    // The test of folder must come first: it stops the expression before an empty optional is
    // dereferenced. The loaders of this shape below depend on the same order.
    return folder &&
           readItems(*folder, LogItemFile, m_logItems, readLogItemFile, LogCategoryFile, m_logCategories, m_pLog);
}

bool cTempDB::loadMessageLevels(const char* directory)
{
    const auto folder = folderFor(directory, MessageLevelFile, m_pLog);
    return folder && readItems(*folder, MessageLevelFile, m_messageLevels, readMessageLevelFile,
                               MessageCategoryFile, m_messageCategories, m_pLog);
}

bool cTempDB::loadOtaTypes(const char* directory)
{
    const auto folder = folderFor(directory, OtaTypeFile, m_pLog);
    return folder &&
           readItems(*folder, OtaTypeFile, m_otaTypes, readOtaTypeFile, OtaCategoryFile, m_otaCategories, m_pLog);
}

bool cTempDB::loadNvItems(const char* directory)
{
    const auto folder = folderFor(directory, NvItemFile, m_pLog);
    return folder &&
           readItems(*folder, NvItemFile, m_nvItems, readNvItemFile, NvCategoryFile, m_nvCategories, m_pLog);
}

bool cTempDB::loadDisplays(const char* directory)
{
    const auto folder = folderFor(directory, DisplayFile, m_pLog);
    return folder && readItems(*folder, DisplayFile, m_displays, readDisplayFile, DisplayCategoryFile,
                               m_displayCategories, m_pLog);
}

// Reads enums and entries before validating, since an entry refers to its enum by id. The
// validation also rebuilds the index by name in which a later merge looks for enums that exist
// already.
bool cTempDB::loadEnums(const char* directory)
{
    const auto folder = folderFor(directory, EnumFile, m_pLog);
    if (!folder)
        return false;
    bool result = readInto(*folder, EnumFile, m_enums, readEnumFile, m_pLog);
    result = readInto(*folder, EnumEntryFile, m_enumEntries, readEnumEntryFile, m_pLog) && result;
    return validateEnums() && result;
}

bool cTempDB::loadStructsAndDiags(const char* directory)
{
    const auto folder = folderFor(directory, FieldFile, m_pLog);
    if (!folder)
        return false;
    bool result = readInto(*folder, FieldFile, m_fieldRows, readFieldFile, m_pLog);
    result = readInto(*folder, StructFile, m_structRows, readStructFile, m_pLog) && result;
    // The one read that keeps duplicates: several entities may share the same key ids, and a merge
    // tells them apart by name.
    result = readInto(*folder, DiagFile, m_diagRows, readDiagFile, m_pLog, true) && result;
    result = readInto(*folder, FormatSpecifierFile, m_formatSpecifiers, readFormatSpecifierFile, m_pLog) && result;
    result =
        readInto(*folder, FormatSpecifierExFile, m_extFormatSpecifiers, readFormatSpecifierExFile, m_pLog) && result;
    // Waits for the five reads above, because a diag row refers by id to a struct and to both
    // specifier tables, and struct rows refer to fields.
    result = checkEntities() && result;
    return checkDiagNames() && result;
}

// Fills the description table first, then checks the ids that other tables hold against it. It
// therefore needs those tables loaded beforehand, as loadTextFiles arranges.
bool cTempDB::loadDescriptions(const char* directory)
{
    const auto folder = folderFor(directory, DescriptionFile, m_pLog);
    if (!folder)
        return false;
    bool result = readInto(*folder, DescriptionFile, m_descriptions, readDescriptionFile, m_pLog);
    // Captures result by reference and calls the check before looking at it, so one table with bad
    // ids does not keep the following ones from being checked and reported.
    const auto check = [&](auto& rows, LegacyFileIndex file) {
        result = checkDescriptionIds(m_descriptions, rows, legacyDisplayNames[file], m_pLog) && result;
    };
    check(m_fieldRows, FieldFile);
    check(m_diagRequestCategories, DiagReqCategoryFile);
    check(m_diagResponseCategories, DiagRspCategoryFile);
    check(m_subsysRequestCategories, SubsysReqCategoryFile);
    check(m_subsysResponseCategories, SubsysRspCategoryFile);
    check(m_eventCategories, EventCategoryFile);
    check(m_logCategories, LogCategoryFile);
    check(m_messageCategories, MessageCategoryFile);
    check(m_otaCategories, OtaCategoryFile);
    check(m_nvCategories, NvCategoryFile);
    check(m_events, EventIdFile);
    check(m_logItems, LogItemFile);
    check(m_nvItems, NvItemFile);
    check(m_displays, DisplayFile);
    check(m_enums, EnumFile);
    check(m_enumEntries, EnumEntryFile);
    return result;
}
