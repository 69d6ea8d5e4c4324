#pragma once

#include "RunResult.h"
#include "Workload.h"

#include <string>

namespace StorageBench {

// Runs the workload on the storage engine: a table made from a committed
// type in a new .db file of 4096-byte pages under directory, through the
// converter's calls. Throws std::runtime_error when a call refuses.
RunResult runEngine(const Workload& workload, const std::string& directory);

} // namespace StorageBench
