#pragma once

// The writers of the category, description, format specifier and enum
// files; each behaves as writeLegacyTable with its kind's line.

#include "Legacy/LegacyTables.h"
#include "Legacy/cDB2StatusLog.h"

// Any category file.
bool writeCategoryFile(const char* path, const CategoryTable& table, const char* displayName, cDB2StatusLog* sink);
bool writeDescriptionFile(const char* path, const DescriptionTable& table, const char* displayName,
                          cDB2StatusLog* sink);
bool writeFormatSpecifierFile(const char* path, const FormatSpecifierTable& table, const char* displayName,
                              cDB2StatusLog* sink);
bool writeFormatSpecifierExFile(const char* path, const FormatSpecifierTable& table, const char* displayName,
                                cDB2StatusLog* sink);
bool writeEnumFile(const char* path, const EnumTable& table, const char* displayName, cDB2StatusLog* sink);
bool writeEnumEntryFile(const char* path, const EnumEntryTable& table, const char* displayName,
                        cDB2StatusLog* sink);
