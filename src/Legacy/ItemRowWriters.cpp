/*
 * Overloads on the table type pick which row's toLine goes to the shared writer template, so
 * callers use one name for these tables. Each passes the path, table, display name and sink on
 * unchanged and returns the template's result.
 */
#include "Legacy/ItemRowWriters.h"

#include "Legacy/LegacyTableWriter.h"

bool writeItemFile(const char* path, const DiagRequestTable& table, const char* displayName, cDB2StatusLog* sink)
{
    // Requests and responses share this table type, so only path and displayName tell the two
    // files apart.
    return writeLegacyTable(path, table, displayName, sink, &DiagRequestRow::toLine);
}

bool writeItemFile(const char* path, const SubsysRequestTable& table, const char* displayName,
                   cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &SubsysRequestRow::toLine);
}

bool writeItemFile(const char* path, const EventTable& table, const char* displayName, cDB2StatusLog* sink)
{
    // Each overload needs a table type of its own: two aliases of one type would define the same
    // function twice.
    return writeLegacyTable(path, table, displayName, sink, &EventIdRow::toLine);
}

bool writeItemFile(const char* path, const LogItemTable& table, const char* displayName, cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &LogItemRow::toLine);
}

bool writeItemFile(const char* path, const MessageLevelTable& table, const char* displayName,
                   cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &MessageLevelRow::toLine);
}

bool writeItemFile(const char* path, const OtaTypeTable& table, const char* displayName, cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &OtaTypeRow::toLine);
}

bool writeItemFile(const char* path, const NvItemTable& table, const char* displayName, cDB2StatusLog* sink)
{
    // A new item kind needs its own overload here, with the toLine that matches the parse its
    // reader uses.
    return writeLegacyTable(path, table, displayName, sink, &NvItemRow::toLine);
}

bool writeItemFile(const char* path, const DisplayTable& table, const char* displayName, cDB2StatusLog* sink)
{
    return writeLegacyTable(path, table, displayName, sink, &DisplayRow::toLine);
}
