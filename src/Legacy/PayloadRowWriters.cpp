/*
 * Hands each payload table to the shared table writer together with its row kind's toLine, which
 * decides whether a row can become a line. The tables are only read, and the writer's result is
 * returned unchanged.
 */
#include "Legacy/PayloadRowWriters.h"

#include "Legacy/LegacyTableWriter.h"

bool writeFieldFile(const char* path, const FieldTable& table, const char* displayName, cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &FieldRow::toLine);
}

bool writeStructFile(const char* path, const StructTable& table, const char* displayName, cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &StructRow::toLine);
}

bool writeDiagFile(const char* path, const DiagTable& table, const char* displayName, cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &DiagRow::toLine);
}
