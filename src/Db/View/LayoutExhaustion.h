#pragma once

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

private:
    static constinit inline thread_local bool s_reached = false; // a layout call on this thread went too deep
};

} // namespace Db
