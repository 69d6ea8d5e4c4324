/*
 * Binds the shared table reader to one row type and its parse member for each payload file,
 * passing the other arguments through and returning its result unchanged.
 */
#include "Legacy/PayloadRowReaders.h"

#include "Legacy/LegacyTableReader.h"

bool readFieldFile(const char* path, FieldTable& table, bool keepDuplicates, const char* displayName,
                   cDB2StatusLog* sink)
{
    return readLegacyTable<FieldRow>(path, table, keepDuplicates, displayName, sink, &FieldRow::parse);
}

bool readStructFile(const char* path, StructTable& table, bool keepDuplicates, const char* displayName,
                    cDB2StatusLog* sink)
{
    return readLegacyTable<StructRow>(path, table, keepDuplicates, displayName, sink, &StructRow::parse);
}

// keepDuplicates is not forced on here, so a caller that needs every entity of equal key ids must
// pass true.
bool readDiagFile(const char* path, DiagTable& table, bool keepDuplicates, const char* displayName,
                  cDB2StatusLog* sink)
{
    return readLegacyTable<DiagRow>(path, table, keepDuplicates, displayName, sink, &DiagRow::parse);
}
