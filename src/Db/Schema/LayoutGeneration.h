#pragma once

#include <atomic>
#include <cstdint>

namespace Db {

// A count of the schema edits made in this process (fields, types and member
// lists). What a record view works out from the schema alone and keeps
// across buffers (the places of plain members) is valid while the count it
// was worked out under is still current; an edit anywhere makes every view
// work it out again once.
class LayoutGeneration {
public:
    LayoutGeneration() = delete;

    static std::uint64_t current() noexcept { return s_count.load(std::memory_order_relaxed); }
    // Called by every schema edit that may move or retype a member.
    static void advance() noexcept { s_count.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<std::uint64_t> s_count{0}; // edits so far
};

} // namespace Db
