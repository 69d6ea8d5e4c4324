#pragma once

// The converter's own list of known event ids. A single-item run accepts an
// event only when its id is listed here, whatever the legacy database holds.

#include <cstdint>
#include <map>

namespace ImportVelkDb {

// The known event ids, each with its name. Built complete on the first call,
// destroyed at exit; every call gives the same map. The names are
// zero-terminated texts that live as long as the map; nothing reads them.
const std::map<std::uint32_t, const char*>& getBuiltinEventNames();

// True when id is a key of getBuiltinEventNames(). The id is taken whole:
// callers that mean a 16-bit event id pass only those bits.
bool isKnownEvent(std::uint32_t id);

} // namespace ImportVelkDb
