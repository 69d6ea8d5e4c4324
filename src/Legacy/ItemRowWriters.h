#pragma once

// The writers of the item files, one for each item kind; each behaves as
// writeLegacyTable with its kind's line.

#include "Legacy/LegacyTables.h"
#include "Legacy/cDB2StatusLog.h"

// DiagRequest.txt and DiagResponse.txt.
bool writeItemFile(const char* path, const DiagRequestTable& table, const char* displayName, cDB2StatusLog* sink);
// SubsysRequest.txt and SubsysResponse.txt.
bool writeItemFile(const char* path, const SubsysRequestTable& table, const char* displayName,
                   cDB2StatusLog* sink);
bool writeItemFile(const char* path, const EventTable& table, const char* displayName, cDB2StatusLog* sink);
bool writeItemFile(const char* path, const LogItemTable& table, const char* displayName, cDB2StatusLog* sink);
bool writeItemFile(const char* path, const MessageLevelTable& table, const char* displayName,
                   cDB2StatusLog* sink);
bool writeItemFile(const char* path, const OtaTypeTable& table, const char* displayName, cDB2StatusLog* sink);
bool writeItemFile(const char* path, const NvItemTable& table, const char* displayName, cDB2StatusLog* sink);
bool writeItemFile(const char* path, const DisplayTable& table, const char* displayName, cDB2StatusLog* sink);
