#pragma once

// Stored rows may nest types as deep as they like. Every walk of the schema
// that goes one stored level deeper per call (layout, alignment, containment,
// invalidation, commit, record views) enters a level here; all of them share
// one count per thread, so that nesting deeper than any sound schema is
// refused with a Lang::Exception before the stack runs out.

#include "Db/Storage/RecordText.h"

#include <cstdint>

namespace Db {

class NestingDepth {
public:
    // Levels that walks on one thread may be inside at once: four times the
    // converter's own limit of 32, and little enough for a 256 KiB stack in
    // an unoptimised build with the address sanitizer (a level takes up to
    // 1.5 KiB there).
    static constexpr std::uint32_t maxLevels = 128;

    // Enters one level for the type named typeName. Past maxLevels throws
    // Lang::Exception `Type "<typeName>" nests deeper than 128 levels` from
    // function, entering nothing.
    NestingDepth(const NameText& typeName, const char* function);
    // For walks that answer "unknown" past the bound instead: enters one
    // level unless maxLevels are entered; entered() tells which.
    NestingDepth() noexcept;
    ~NestingDepth();

    bool entered() const noexcept { return m_entered; }

    NestingDepth(const NestingDepth&) = delete;
    NestingDepth& operator=(const NestingDepth&) = delete;

    // The levels entered on this thread. Inline: a record view asks before
    // every plain member it reads.
    static std::uint32_t levels() noexcept { return s_threadLevels; }

private:
    static constinit inline thread_local std::uint32_t s_threadLevels = 0; // levels entered on this thread
    bool m_entered; // this object holds a level
};

} // namespace Db
