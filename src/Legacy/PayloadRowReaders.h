#pragma once

// The readers of the files that describe payloads: Field.txt, Struct.txt and
// Diag.txt; each behaves as readLegacyTable with its kind's parser.

#include "Legacy/LegacyTables.h"
#include "Legacy/cDB2StatusLog.h"

bool readFieldFile(const char* path, FieldTable& table, bool keepDuplicates, const char* displayName,
                   cDB2StatusLog* sink);
bool readStructFile(const char* path, StructTable& table, bool keepDuplicates, const char* displayName,
                    cDB2StatusLog* sink);
// Read with keepDuplicates, entities of equal key ids are all kept in file order.
bool readDiagFile(const char* path, DiagTable& table, bool keepDuplicates, const char* displayName,
                  cDB2StatusLog* sink);
