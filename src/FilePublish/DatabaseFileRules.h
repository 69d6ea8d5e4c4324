#pragma once

#include "System/Path.h"

namespace Platform {
class DirectoryHandle;
}

namespace FilePublish {

// What the output's checks must know of the database files a pair is made
// of, given by the layer that writes them.
class DatabaseFileRules {
public:
    enum class Kind {
        database,   // begins with a database's header: a one-file database or the main file of a pair
        noHeader,   // readable, without a header: a pair's companion, or a file of another kind
        unreadable, // cannot be opened for reading, or is no regular file
    };

    // What the file of path's file name in folder holds, read without a
    // lock, following no link and never waiting.
    virtual Kind probe(const Platform::DirectoryHandle& folder, const System::Path& path) const = 0;

    // The companion of a main file at path; empty when the file is its own.
    virtual System::Path companionOf(const System::Path& path) const = 0;

protected:
    DatabaseFileRules() = default;
    DatabaseFileRules(const DatabaseFileRules&) = default;
    DatabaseFileRules& operator=(const DatabaseFileRules&) = default;
    ~DatabaseFileRules() = default;
};

} // namespace FilePublish
