#pragma once

#include <cstdint>

namespace Db {

// Whether a layout call on this thread went too deep: from then until the
// outermost layout call returns, every layout quantity is unknown and no
// plain member is placed (ContextFrame). Inline, so that a record view can
// ask before every evaluation.
class LayoutExhaustion {
public:
    LayoutExhaustion() = delete;

    static bool reached() noexcept { return s_reached; }
    static void set(bool reached) noexcept { s_reached = reached; }

    // Counts the answers on this thread that the calls in progress decided
    // rather than the data: a layout call refused as too deep, a length that
    // needs itself, a formula refused as circular. What was worked out
    // while the count stayed the same follows from the data and the schema
    // alone.
    static std::uint32_t refusals() noexcept { return s_refusals; }
    static void refused() noexcept { ++s_refusals; }

private:
    static constinit inline thread_local bool s_reached = false;         // a layout call on this thread went too deep
    static constinit inline thread_local std::uint32_t s_refusals = 0;  // refusals()
};

} // namespace Db
