/*
 * Binds item tables to the shared reader template, one function per table type. Each passes its
 * arguments on unchanged and adds only the row type and that type's parse member, which the
 * template calls on a fresh row for each non-empty line without a zero byte. No state is kept
 * between calls.
 */
#include "Legacy/ItemRowReaders.h"

#include "Legacy/LegacyTableReader.h"

bool readDiagRequestFile(const char* path, DiagRequestTable& table, bool keepDuplicates, const char* displayName,
                         cDB2StatusLog* sink)
{
    // The row type is spelled out because no parameter of the template mentions it, so it cannot
    // be deduced; the table and parser types are.
    return readLegacyTable<DiagRequestRow>(path, table, keepDuplicates, displayName, sink, &DiagRequestRow::parse);
}

bool readSubsysRequestFile(const char* path, SubsysRequestTable& table, bool keepDuplicates,
                           const char* displayName, cDB2StatusLog* sink)
{
    return readLegacyTable<SubsysRequestRow>(path, table, keepDuplicates, displayName, sink,
                                             &SubsysRequestRow::parse);
}

bool readEventFile(const char* path, EventTable& table, bool keepDuplicates, const char* displayName,
                   cDB2StatusLog* sink)
{
    return readLegacyTable<EventIdRow>(path, table, keepDuplicates, displayName, sink, &EventIdRow::parse);
}

bool readLogItemFile(const char* path, LogItemTable& table, bool keepDuplicates, const char* displayName,
                     cDB2StatusLog* sink)
{
    return readLegacyTable<LogItemRow>(path, table, keepDuplicates, displayName, sink, &LogItemRow::parse);
}

bool readMessageLevelFile(const char* path, MessageLevelTable& table, bool keepDuplicates, const char* displayName,
                          cDB2StatusLog* sink)
{
    // Passing keepDuplicates as true needs a multimap table; the template asserts this, since a
    // map's emplace would drop the later row.
    return readLegacyTable<MessageLevelRow>(path, table, keepDuplicates, displayName, sink,
                                            &MessageLevelRow::parse);
}

bool readOtaTypeFile(const char* path, OtaTypeTable& table, bool keepDuplicates, const char* displayName,
                     cDB2StatusLog* sink)
{
    return readLegacyTable<OtaTypeRow>(path, table, keepDuplicates, displayName, sink, &OtaTypeRow::parse);
}

bool readNvItemFile(const char* path, NvItemTable& table, bool keepDuplicates, const char* displayName,
                    cDB2StatusLog* sink)
{
    // The table is not cleared first, so reading a second file into it merges the two, and without
    // keepDuplicates a repeated key takes the later row.
    return readLegacyTable<NvItemRow>(path, table, keepDuplicates, displayName, sink, &NvItemRow::parse);
}

bool readDisplayFile(const char* path, DisplayTable& table, bool keepDuplicates, const char* displayName,
                     cDB2StatusLog* sink)
{
    return readLegacyTable<DisplayRow>(path, table, keepDuplicates, displayName, sink, &DisplayRow::parse);
}
