/*
 * Binds the shared table reader to a row type and a parse member for each of the simpler files. No
 * state is kept between calls: the rows go to the caller's table, and the shared reader's result
 * is returned unchanged.
 */
#include "Legacy/SimpleRowReaders.h"

#include "Legacy/LegacyTableReader.h"

bool readCategoryFile(const char* path, CategoryTable& table, bool keepDuplicates, const char* displayName,
                      cDB2StatusLog* sink)
{
    return readLegacyTable<CategoryRow>(path, table, keepDuplicates, displayName, sink, &CategoryRow::parse);
}

bool readDescriptionFile(const char* path, DescriptionTable& table, bool keepDuplicates, const char* displayName,
                         cDB2StatusLog* sink)
{
    return readLegacyTable<DescriptionRow>(path, table, keepDuplicates, displayName, sink, &DescriptionRow::parse);
}

// Shares its row and table types with readFormatSpecifierExFile, so the parser passed here is the
// only thing that selects the rule of the plain file.
bool readFormatSpecifierFile(const char* path, FormatSpecifierTable& table, bool keepDuplicates,
                             const char* displayName, cDB2StatusLog* sink)
{
    return readLegacyTable<FormatSpecifierRow>(path, table, keepDuplicates, displayName, sink,
                                               &FormatSpecifierRow::parse);
}

// Swapping parseExtended for parse would still compile, since both fit the same row type, but the
// lines would be read under the other file's rule.
bool readFormatSpecifierExFile(const char* path, FormatSpecifierTable& table, bool keepDuplicates,
                               const char* displayName, cDB2StatusLog* sink)
{
    return readLegacyTable<FormatSpecifierRow>(path, table, keepDuplicates, displayName, sink,
                                               &FormatSpecifierRow::parseExtended);
}

bool readEnumFile(const char* path, EnumTable& table, bool keepDuplicates, const char* displayName,
                  cDB2StatusLog* sink)
{
    return readLegacyTable<EnumRow>(path, table, keepDuplicates, displayName, sink, &EnumRow::parse);
}

bool readEnumEntryFile(const char* path, EnumEntryTable& table, bool keepDuplicates, const char* displayName,
                       cDB2StatusLog* sink)
{
    return readLegacyTable<EnumEntryRow>(path, table, keepDuplicates, displayName, sink, &EnumEntryRow::parse);
}
