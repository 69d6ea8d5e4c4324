/*
 * Adapts the database layer's file probe and companion naming to the interface through which
 * OutputFile's checks ask about the output.
 */
#include "ImportVelkDb/OutputDatabaseFiles.h"

#include "Db/Storage/DatabaseFileProbe.h"
#include "Db/Tables/Database.h"

namespace ImportVelkDb {

OutputDatabaseFiles::Kind OutputDatabaseFiles::probe(const Platform::DirectoryHandle& folder,
                                                     const System::Path& path) const
{
    switch (Db::probeDatabaseFile(folder, path)) {
    case Db::DatabaseFileKind::mainFile:
        return Kind::database;
    case Db::DatabaseFileKind::noHeader:
        return Kind::noHeader;
    case Db::DatabaseFileKind::unreadable:
        break;
    }
    // Reached for unreadable and for a kind the switch does not list, so neither passes as
    // headerless.
    return Kind::unreadable;
}

System::Path OutputDatabaseFiles::companionOf(const System::Path& path) const
{
    return Db::Database::companionPath(path);
}

const OutputDatabaseFiles& OutputDatabaseFiles::rules() noexcept
{
    // Built once, on the first call, even when threads race.
    static const OutputDatabaseFiles files;
    return files;
}

} // namespace ImportVelkDb
