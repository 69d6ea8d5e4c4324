/*
 * Pairs each loader with the files it reads and runs them all over one directory. The table serves
 * two users: loadForImport calls the loaders, and ImportVelb::readsNoOutput walks the file lists
 * to find inputs that might be the output. A loader that starts reading another file needs it
 * listed here too, or that check would miss it.
 */
#include "ImportVelkDb/ImportLoaders.h"

namespace ImportVelkDb {
namespace {

// The files each loader of cTempDB reads, in its own order.
constexpr LegacyFileIndex enumFiles[] = {EnumFile, EnumEntryFile};
constexpr LegacyFileIndex descriptionFiles[] = {DescriptionFile};
constexpr LegacyFileIndex eventFiles[] = {EventIdFile, EventCategoryFile};
constexpr LegacyFileIndex structFiles[] = {FieldFile, StructFile, DiagFile, FormatSpecifierFile,
                                           FormatSpecifierExFile};
constexpr LegacyFileIndex logItemFiles[] = {LogItemFile, LogCategoryFile};
constexpr LegacyFileIndex requestFiles[] = {DiagRequestFile,   DiagReqCategoryFile,   DiagResponseFile,
                                            DiagRspCategoryFile, SubsysRequestFile,   SubsysReqCategoryFile,
                                            SubsysResponseFile, SubsysRspCategoryFile};
constexpr LegacyFileIndex messageLevelFiles[] = {MessageLevelFile, MessageCategoryFile};
constexpr LegacyFileIndex nvItemFiles[] = {NvItemFile, NvCategoryFile};

} // namespace

// The spans only point at the arrays above, which have static storage and so outlive every use.
const std::array<ImportLoader, 8> importLoaders{{
    {&cTempDB::loadEnums, enumFiles},
    {&cTempDB::loadDescriptions, descriptionFiles},
    {&cTempDB::loadEvents, eventFiles},
    {&cTempDB::loadStructsAndDiags, structFiles},
    {&cTempDB::loadLogItems, logItemFiles},
    {&cTempDB::loadDiagRequests, requestFiles},
    {&cTempDB::loadMessageLevels, messageLevelFiles},
    {&cTempDB::loadNvItems, nvItemFiles},
}};

bool loadForImport(cTempDB& database, const char* directory)
{
    database.clear();
    bool result = true;
    // The call stands left of && so that it runs even after a failure; the other way round, the
    // first false would skip the remaining loaders.
    for (const ImportLoader& loader : importLoaders)
        result = (database.*loader.load)(directory) && result;
    return result;
}

} // namespace ImportVelkDb
