#pragma once

// The writers of the files that describe payloads: Field.txt, Struct.txt and
// Diag.txt; each behaves as writeLegacyTable with its kind's line, which
// applies the kind's rule.

#include "Legacy/LegacyTables.h"
#include "Legacy/cDB2StatusLog.h"

bool writeFieldFile(const char* path, const FieldTable& table, const char* displayName, cDB2StatusLog* sink);
bool writeStructFile(const char* path, const StructTable& table, const char* displayName, cDB2StatusLog* sink);
// Entities of equal key ids in the order they were added.
bool writeDiagFile(const char* path, const DiagTable& table, const char* displayName, cDB2StatusLog* sink);
