#pragma once

// A database whose block files a test opens and closes itself.

#include "Db/Tables/Database.h"
#include "Rc/Heap.h"

#include <cstdint>

namespace Testing {

class OpenableDatabase : public Db::Database {
public:
    using Database::closeBlockFiles;
    using Database::createSystemTables;
    using Database::Database;
    using Database::openBlockFiles;
    using Database::releaseSystemTables;
};

LANG_TYPE_NAME(OpenableDatabase, "class Testing::OpenableDatabase")

// A database of pageSize bytes per page over path (an empty path: a
// temporary file), created always, read and write, not shared.
inline Rc::Pointer<OpenableDatabase> openDatabase(const System::Path& path, std::uint32_t pageSize = 4096)
{
    Rc::Pointer<OpenableDatabase> database = Rc::Heap<OpenableDatabase>::create(pageSize);
    database->openBlockFiles(path, 2, 3, 0);
    return database;
}

// A new database file at path: the block files open, the header page's
// two blocks taken as open takes them, then the system tables set up.
inline Rc::Pointer<OpenableDatabase> newDatabase(const System::Path& path, std::uint32_t pageSize = 4096)
{
    Rc::Pointer<OpenableDatabase> database = openDatabase(path, pageSize);
    database->getBlockFile()->allocate(2);
    if (!database->createSystemTables(nullptr))
        return nullptr;
    return database;
}

} // namespace Testing
