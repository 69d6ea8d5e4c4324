#pragma once

// The built-in records a database registers for its system tables: for each
// table id, the runs of constant rows that a new record list of that table
// stores as its first records, run by run in vector order.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Db {

// Consecutive built-in records of one table.
struct BuiltinRecordGroup {
    const void* records;  // the first record; the rest follow without gaps
    std::size_t bytes;    // length of the run in bytes (records x record size)
};

// Table id -> its groups of built-in records.
using BuiltinRecordMap = std::unordered_map<std::int32_t, std::vector<BuiltinRecordGroup>>;

} // namespace Db
