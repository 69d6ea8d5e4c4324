#pragma once

// Database files as the output's checks see them in these tests: a file
// that begins with "database" is one, any other readable file is none, and
// a main file's companion is its name with the extension "db" (none for a
// ".db"), as StagedPair has it. Every probe is counted.

#include "FilePublish/DatabaseFileRules.h"
#include "Platform/DirectoryHandle.h"
#include "StagedPair.h"
#include "System/HostPath.h"

#include <string>

namespace Testing {

inline const std::string databaseHeader = "database";

class HeaderRules final : public FilePublish::DatabaseFileRules {
public:
    Kind probe(const Platform::DirectoryHandle& folder, const System::Path& path) const override
    {
        ++probes;
        std::string bytes;
        if (folder.readFile(System::hostFileName(path.getFileName()), 4096, bytes) != 0)
            return Kind::unreadable;
        return bytes.compare(0, databaseHeader.size(), databaseHeader) == 0 ? Kind::database : Kind::noHeader;
    }

    System::Path companionOf(const System::Path& path) const override { return Testing::companionOf(path); }

    mutable int probes = 0; // the probes made so far
};

} // namespace Testing
