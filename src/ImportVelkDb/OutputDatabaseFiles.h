#pragma once

#include "FilePublish/DatabaseFileRules.h"

namespace ImportVelkDb {

// The output's database files as the database layer makes them: its probe
// of a file's first page (Db::probeDatabaseFile) and its companion's name
// (Db::Database::companionPath).
class OutputDatabaseFiles final : public FilePublish::DatabaseFileRules {
public:
    Kind probe(const Platform::DirectoryHandle& folder, const System::Path& path) const override;
    System::Path companionOf(const System::Path& path) const override;

    // The one the converter's checks use.
    static const OutputDatabaseFiles& rules() noexcept;
};

} // namespace ImportVelkDb
