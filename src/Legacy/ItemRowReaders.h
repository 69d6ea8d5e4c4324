#pragma once

// The readers of the item files; each behaves as readLegacyTable with its
// kind's parser.

#include "Legacy/LegacyTables.h"
#include "Legacy/cDB2StatusLog.h"

// DiagRequest.txt and DiagResponse.txt.
bool readDiagRequestFile(const char* path, DiagRequestTable& table, bool keepDuplicates, const char* displayName,
                         cDB2StatusLog* sink);
// SubsysRequest.txt and SubsysResponse.txt.
bool readSubsysRequestFile(const char* path, SubsysRequestTable& table, bool keepDuplicates,
                           const char* displayName, cDB2StatusLog* sink);
bool readEventFile(const char* path, EventTable& table, bool keepDuplicates, const char* displayName,
                   cDB2StatusLog* sink);
bool readLogItemFile(const char* path, LogItemTable& table, bool keepDuplicates, const char* displayName,
                     cDB2StatusLog* sink);
bool readMessageLevelFile(const char* path, MessageLevelTable& table, bool keepDuplicates, const char* displayName,
                          cDB2StatusLog* sink);
bool readOtaTypeFile(const char* path, OtaTypeTable& table, bool keepDuplicates, const char* displayName,
                     cDB2StatusLog* sink);
bool readNvItemFile(const char* path, NvItemTable& table, bool keepDuplicates, const char* displayName,
                    cDB2StatusLog* sink);
// Display.txt, whose lines read as events do.
bool readDisplayFile(const char* path, DisplayTable& table, bool keepDuplicates, const char* displayName,
                     cDB2StatusLog* sink);
