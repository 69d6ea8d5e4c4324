#pragma once

#include <atomic>
#include <cstdint>

namespace Db {

// A count of the schema edits in this process that may change what a type
// contains or how it is laid out: any change of a type or field other than
// the layout's own placing of members, a commit's numbering of members and
// binding them to their owner again, the id a field takes at its commit, and
// the lengths and ids a commit copies into rows from the sources it holds.
// A member list changes only through its type (added or emptied members);
// loading a stored list is no change: it gives what the rows held before.
// A type's containment and layout worked
// out under the count still current are still its answer, so a type is
// walked and laid out once per change, not once per question. The pointer
// width of a database is fixed once it is created or opened.
class ShapeGeneration {
public:
    ShapeGeneration() = delete;

    // Never current: the stamp of an answer not worked out yet.
    static constexpr std::uint64_t never = ~std::uint64_t{0};

    static std::uint64_t current() noexcept { return s_count.load(std::memory_order_relaxed); }
    // Called by every edit that may change a containment or a layout.
    static void advance() noexcept { s_count.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<std::uint64_t> s_count{0}; // edits so far
};

} // namespace Db
