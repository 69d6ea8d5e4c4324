#pragma once

#include <string>

namespace Platform {

// The host's temporary-files directory: $TMPDIR when it is set and not
// empty, else "/tmp". Nothing is checked on disk.
std::string tempDirectory();

// The absolute name of an existing file or directory with every symbolic
// link, "." and ".." resolved, in result. Returns false (result unchanged)
// when the name cannot be resolved.
bool resolveFileName(const std::string& hostName, std::string& result);

} // namespace Platform
