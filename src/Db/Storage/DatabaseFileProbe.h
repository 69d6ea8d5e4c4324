#pragma once

// What a file holds as a database file, told by its first page alone, before
// anything opens it as a database.

#include "System/Path.h"

namespace Platform {
class DirectoryHandle;
}

namespace Db {

enum class DatabaseFileKind {
    mainFile,   // begins with a database's header page: a one-file database or the main file of a pair
    noHeader,   // readable but without a header page: a pair's companion, whose block 0 is a B+tree page
                // (its first word a node kind, 0 or 1), a short file or one of another kind
    unreadable, // cannot be opened for reading
};

// The kind of the file of path's file name in folder, read without a lock
// and without writing, opened with no link followed and never waiting: what
// is no regular file there (a link, a named pipe, nothing) is unreadable.
DatabaseFileKind probeDatabaseFile(const Platform::DirectoryHandle& folder, const System::Path& path);

} // namespace Db
