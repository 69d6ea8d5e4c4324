// The save: the model's tables written back as the files of a legacy database.

#include "Legacy/ItemRowWriters.h"
#include "Legacy/LegacyFiles.h"
#include "Legacy/PayloadRowWriters.h"
#include "Legacy/SimpleRowWriters.h"
#include "Legacy/cTempDB.h"

namespace {

// Writes table through write as the file of folder, under its display name.
template <class Table>
bool saveTable(const Lang::String& folder, LegacyFileIndex file, const Table& table, cDB2StatusLog* sink,
               bool (*write)(const char*, const Table&, const char*, cDB2StatusLog*))
{
    // The two parts are joined as they are, so a separator between them must already be in one of
    // them.
    const Lang::String path = folder + legacyFileNames[file];
    return write(path.c_str(), table, legacyDisplayNames[file], sink);
}

// A category file, then its item file.
template <class Items>
bool saveCategoriesAndItems(const char* directory, cDB2StatusLog* sink, LegacyFileIndex categoryFile,
                            const CategoryTable& categories, LegacyFileIndex itemFile, const Items& items)
{
    // The folder is looked up for the category file alone and the item file goes to the same
    // place. Without a folder neither file is written.
    const auto folder = cTempDB::folderFor(directory, categoryFile, sink);
    if (!folder)
        return false;
    const bool result = saveTable(*folder, categoryFile, categories, sink, writeCategoryFile);
    // The item file is written even if the category file failed, because the call stands to the
    // left of &&.
    return saveTable(*folder, itemFile, items, sink, writeItemFile) && result;
}

} // namespace

// Runs the group saves one after another and does not stop at a failure, so a false result can
// still leave the files of the other groups written. Nothing already written is taken back.
bool cTempDB::saveTextFiles(const char* directory, bool withDescriptions)
{
    bool result = saveDiagAndSubsysFiles(directory);
    // The call has to stay the left operand of &&. With result first, one failure would
    // short-circuit and skip the remaining groups.
    result = saveCategoryAndItemFiles<EventCategoryFile>(directory) && result;
    result = saveCategoryAndItemFiles<LogCategoryFile>(directory) && result;
    result = saveCategoryAndItemFiles<MessageCategoryFile>(directory) && result;
    result = saveCategoryAndItemFiles<OtaCategoryFile>(directory) && result;
    result = saveCategoryAndItemFiles<NvCategoryFile>(directory) && result;
    result = saveCategoryAndItemFiles<DisplayCategoryFile>(directory) && result;
    result = saveStructFiles(directory) && result;
    result = saveEnumFiles(directory) && result;
    // Without descriptions the description file is left alone and has no influence on the result.
    if (withDescriptions)
        result = saveDescriptionFile(directory) && result;
    return result;
}

bool cTempDB::saveDiagAndSubsysFiles(const char* directory)
{
    // One lookup, made for the request category file, decides the folder of all eight files below.
    // If it fails, none of them is written.
    const auto folder = cTempDB::folderFor(directory, DiagReqCategoryFile, m_pLog);
    if (!folder)
        return false;
    bool result = saveTable(*folder, DiagReqCategoryFile, m_diagRequestCategories, m_pLog, writeCategoryFile);
    result = saveTable(*folder, DiagRspCategoryFile, m_diagResponseCategories, m_pLog, writeCategoryFile) && result;
    result = saveTable(*folder, DiagRequestFile, m_diagRequests, m_pLog, writeItemFile) && result;
    result = saveTable(*folder, DiagResponseFile, m_diagResponses, m_pLog, writeItemFile) && result;
    result = saveTable(*folder, SubsysReqCategoryFile, m_subsysRequestCategories, m_pLog, writeCategoryFile) && result;
    result = saveTable(*folder, SubsysRspCategoryFile, m_subsysResponseCategories, m_pLog, writeCategoryFile) && result;
    result = saveTable(*folder, SubsysRequestFile, m_subsysRequests, m_pLog, writeItemFile) && result;
    result = saveTable(*folder, SubsysResponseFile, m_subsysResponses, m_pLog, writeItemFile) && result;
    return result;
}

// Picks the tables that belong to a category file at compile time. Each instantiation keeps only
// its own branch, which is why the item tables can have different types and still reach the
// matching writeItemFile overload.
template <LegacyFileIndex categoryFile>
bool cTempDB::saveCategoryAndItemFiles(const char* directory)
{
    if constexpr (categoryFile == EventCategoryFile)
        return saveCategoriesAndItems(directory, m_pLog, categoryFile, m_eventCategories, EventIdFile, m_events);
    else if constexpr (categoryFile == LogCategoryFile)
        return saveCategoriesAndItems(directory, m_pLog, categoryFile, m_logCategories, LogItemFile, m_logItems);
    else if constexpr (categoryFile == MessageCategoryFile)
        return saveCategoriesAndItems(directory, m_pLog, categoryFile, m_messageCategories, MessageLevelFile,
                                       m_messageLevels);
    else if constexpr (categoryFile == OtaCategoryFile)
        return saveCategoriesAndItems(directory, m_pLog, categoryFile, m_otaCategories, OtaTypeFile, m_otaTypes);
    else if constexpr (categoryFile == NvCategoryFile)
        return saveCategoriesAndItems(directory, m_pLog, categoryFile, m_nvCategories, NvItemFile, m_nvItems);
    else {
        // The condition depends on the template argument, so it is tested only when this branch is
        // instantiated. Any other file index then stops the build instead of saving the displays
        // under a wrong name.
        static_assert(categoryFile == DisplayCategoryFile, "not the category file of an item kind");
        return saveCategoriesAndItems(directory, m_pLog, categoryFile, m_displayCategories, DisplayFile, m_displays);
    }
}

// The template's body is visible only in this source file, so these instantiations provide the
// code for callers elsewhere. A new category kind needs a branch above, a line here and a call in
// saveTextFiles.
template bool cTempDB::saveCategoryAndItemFiles<EventCategoryFile>(const char*);
template bool cTempDB::saveCategoryAndItemFiles<LogCategoryFile>(const char*);
template bool cTempDB::saveCategoryAndItemFiles<MessageCategoryFile>(const char*);
template bool cTempDB::saveCategoryAndItemFiles<OtaCategoryFile>(const char*);
template bool cTempDB::saveCategoryAndItemFiles<NvCategoryFile>(const char*);
template bool cTempDB::saveCategoryAndItemFiles<DisplayCategoryFile>(const char*);

bool cTempDB::saveStructFiles(const char* directory)
{
    // The folder found for the field file also takes the struct, DIAG and format specifier files.
    const auto folder = cTempDB::folderFor(directory, FieldFile, m_pLog);
    if (!folder)
        return false;
    bool result = saveTable(*folder, FieldFile, m_fieldRows, m_pLog, writeFieldFile);
    result = saveTable(*folder, StructFile, m_structRows, m_pLog, writeStructFile) && result;
    // The DIAG entities are saved here and not in saveDiagAndSubsysFiles, which writes the request
    // and response tables and their categories.
    result = saveTable(*folder, DiagFile, m_diagRows, m_pLog, writeDiagFile) && result;
    result = saveTable(*folder, FormatSpecifierFile, m_formatSpecifiers, m_pLog, writeFormatSpecifierFile) && result;
    result =
        saveTable(*folder, FormatSpecifierExFile, m_extFormatSpecifiers, m_pLog, writeFormatSpecifierExFile) && result;
    return result;
}

bool cTempDB::saveEnumFiles(const char* directory)
{
    const auto folder = cTempDB::folderFor(directory, EnumFile, m_pLog);
    if (!folder)
        return false;
    // Enums and their entries are separate tables and separate files. The entry file is still
    // attempted when this one fails, and either failure makes the result false.
    const bool result = saveTable(*folder, EnumFile, m_enums, m_pLog, writeEnumFile);
    return saveTable(*folder, EnumEntryFile, m_enumEntries, m_pLog, writeEnumEntryFile) && result;
}

bool cTempDB::saveDescriptionFile(const char* directory)
{
    const auto folder = cTempDB::folderFor(directory, DescriptionFile, m_pLog);
    if (!folder)
        return false;
    // With a single file to write, the writer's result is the result of the whole step.
    return saveTable(*folder, DescriptionFile, m_descriptions, m_pLog, writeDescriptionFile);
}
