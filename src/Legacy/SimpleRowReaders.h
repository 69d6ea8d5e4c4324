/*
 * Declares one reader for each simple row kind, all with the same parameters, so that callers need
 * not name a row type or parser themselves.
 */
#pragma once

// The readers of the category, description, format specifier and enum
// files; each behaves as readLegacyTable with its kind's parser.

#include "Legacy/LegacyTables.h"
#include "Legacy/cDB2StatusLog.h"

// Takes no argument for the kind of category; path and displayName are all that tell one category
// file from another.
bool readCategoryFile(const char* path, CategoryTable& table, bool keepDuplicates, const char* displayName,
                      cDB2StatusLog* sink);
bool readDescriptionFile(const char* path, DescriptionTable& table, bool keepDuplicates, const char* displayName,
                         cDB2StatusLog* sink);
bool readFormatSpecifierFile(const char* path, FormatSpecifierTable& table, bool keepDuplicates,
                             const char* displayName, cDB2StatusLog* sink);
// Fills the same table type as readFormatSpecifierFile, so the type does not show which rule the
// rows were read under; the caller has to keep track.
bool readFormatSpecifierExFile(const char* path, FormatSpecifierTable& table, bool keepDuplicates,
                               const char* displayName, cDB2StatusLog* sink);
bool readEnumFile(const char* path, EnumTable& table, bool keepDuplicates, const char* displayName,
                  cDB2StatusLog* sink);
bool readEnumEntryFile(const char* path, EnumEntryTable& table, bool keepDuplicates, const char* displayName,
                       cDB2StatusLog* sink);
