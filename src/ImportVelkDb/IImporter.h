#pragma once

#include "ImportVelkDb/OutputFile.h"
#include "System/Path.h"

#include <cstdint>

namespace ImportVelkDb {

// What the run flow asks of the importer of one run.
class IImporter {
public:
    IImporter() = default;
    IImporter(const IImporter&) = delete;
    IImporter& operator=(const IImporter&) = delete;
    virtual ~IImporter() = default;

    // Converts the whole legacy database in legacyDirectory into outputFile,
    // which messages name as its OutputFile does. Gives 0 when it was
    // converted, 1 when the run failed; an item that fails on its own is
    // reported by the importer and fails no run.
    virtual int importAll(const System::Path& legacyDirectory, const OutputFile& outputFile) = 0;

    // Imports the one item of the legacy entity kind with this identifier
    // into outputFile. Gives 0 when it was imported, 1 when it failed.
    virtual int importVelbSingleEntity(const OutputFile& outputFile, const System::Path& legacyDirectory,
                                       std::uint32_t kind, std::uint32_t identifier) = 0;

    // Commits what is left and closes the database; true when everything
    // was written. The output is replaced only when publish is set and
    // everything was written; otherwise it keeps what it held. REQUIRES:
    // hasDiagDatabase().
    virtual bool finish(bool publish) = 0;

    // True once the importer has opened its diagnostic database.
    virtual bool hasDiagDatabase() const = 0;
};

} // namespace ImportVelkDb
