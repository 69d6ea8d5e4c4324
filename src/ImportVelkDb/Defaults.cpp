/*
 * Builds each default path once from its build macro and keeps it until the program ends, so the
 * returned references stay valid. If systemPath throws, the next call tries again.
 */
#include "ImportVelkDb/Defaults.h"

#include "System/HostPath.h"

// Absolute host texts baked in by the build.
#ifndef IVDB_DEFAULT_LEGACY_DIRECTORY
#error "The build defines IVDB_DEFAULT_LEGACY_DIRECTORY"
#endif
#ifndef IVDB_DEFAULT_OUTPUT_FILE
#error "The build defines IVDB_DEFAULT_OUTPUT_FILE"
#endif

namespace ImportVelkDb {

const System::Path& defaultLegacyDirectory()
{
    static const System::Path path = System::systemPath(IVDB_DEFAULT_LEGACY_DIRECTORY);
    return path;
}

const System::Path& defaultOutputFile()
{
    static const System::Path path = System::systemPath(IVDB_DEFAULT_OUTPUT_FILE);
    return path;
}

} // namespace ImportVelkDb
