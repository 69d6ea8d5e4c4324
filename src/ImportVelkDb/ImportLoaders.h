#pragma once

// The part of the legacy database the converter reads, and in what order.

#include "Legacy/LegacyFiles.h"
#include "Legacy/cTempDB.h"

#include <array>
#include <span>

namespace ImportVelkDb {

// One loader of the legacy database and the files it reads.
struct ImportLoader {
    bool (cTempDB::*load)(const char* directory); // the loader
    std::span<const LegacyFileIndex> files;       // every file it reads
};

// The loaders the converter runs, in their order: enums, descriptions,
// events, structs and entities, log items, requests and responses, message
// levels, NV items. The OTA and display files are not read.
extern const std::array<ImportLoader, 8> importLoaders;

// Empties database and runs every loader of importLoaders on directory (a
// folder text as the loaders take it), each whatever the others gave.
// Returns the AND of them all. The path of the last load stays empty.
bool loadForImport(cTempDB& database, const char* directory);

} // namespace ImportVelkDb
