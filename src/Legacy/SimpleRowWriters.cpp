/*
 * Binds the shared table writer to the line function of each simpler row kind. The row type
 * follows from the table and the member pointer, the table is only read, and the shared writer's
 * result is returned unchanged.
 */
#include "Legacy/SimpleRowWriters.h"

#include "Legacy/LegacyTableWriter.h"

bool writeCategoryFile(const char* path, const CategoryTable& table, const char* displayName, cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &CategoryRow::toLine);
}

bool writeDescriptionFile(const char* path, const DescriptionTable& table, const char* displayName,
                          cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &DescriptionRow::toLine);
}

// The table type is also that of the extended file, so the caller must pick the writer that
// matches the rows.
bool writeFormatSpecifierFile(const char* path, const FormatSpecifierTable& table, const char* displayName,
                              cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &FormatSpecifierRow::toLine);
}

// Uses toLineExtended where the plain writer uses toLine; a row is therefore checked and formatted
// under the extended rule, whichever reader filled the table.
bool writeFormatSpecifierExFile(const char* path, const FormatSpecifierTable& table, const char* displayName,
                                cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &FormatSpecifierRow::toLineExtended);
}

bool writeEnumFile(const char* path, const EnumTable& table, const char* displayName, cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &EnumRow::toLine);
}

bool writeEnumEntryFile(const char* path, const EnumEntryTable& table, const char* displayName,
                        cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &EnumEntryRow::toLine);
}
