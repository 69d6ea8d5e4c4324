#pragma once

#include "RunResult.h"
#include "Workload.h"

#include <string>

namespace StorageBench {

// Runs the workload on SQLite: 4096-byte pages, no journal, no syncs, the
// id as the row id and an index on parent, in a new file under directory.
// Throws std::runtime_error with SQLite's message when a call fails.
RunResult runSqlite(const Workload& workload, const std::string& directory);

} // namespace StorageBench
