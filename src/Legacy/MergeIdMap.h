#pragma once

#include <cstdint>
#include <map>

// Ids of the other database of a merge, mapped to those of this one.
using MergeIdMap = std::map<std::uint32_t, std::uint32_t>;
