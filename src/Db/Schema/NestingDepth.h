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

    // How many levels a walk enters beyond those entered when it starts, for
    // an answer that is kept: asked again from deeper levels, the answer is
    // the walk's only while those and the walk's together stay within
    // maxLevels (fits); past that the walk is done again and refuses.
    class Reach {
    public:
        Reach() noexcept : m_start(s_threadLevels), m_deepestBefore(s_threadDeepest) { s_threadDeepest = m_start; }
        ~Reach() { s_threadDeepest = s_threadDeepest > m_deepestBefore ? s_threadDeepest : m_deepestBefore; }
        Reach(const Reach&) = delete;
        Reach& operator=(const Reach&) = delete;

        // The levels entered beyond the start so far, those noted included.
        std::uint32_t levels() const noexcept { return s_threadDeepest - m_start; }

    private:
        std::uint32_t m_start;         // the levels entered at the start
        std::uint32_t m_deepestBefore; // the deepest level an enclosing walk had seen
    };
    // A kept answer of a walk that went levels deep stands for walking it here.
    static void noteReach(std::uint32_t levels) noexcept
    {
        if (s_threadLevels + levels > s_threadDeepest)
            s_threadDeepest = s_threadLevels + levels;
    }
    // A kept answer of a walk that went levels deep holds here.
    static bool fits(std::uint32_t levels) noexcept { return s_threadLevels + levels <= maxLevels; }

private:
    static constinit inline thread_local std::uint32_t s_threadLevels = 0;  // levels entered on this thread
    static constinit inline thread_local std::uint32_t s_threadDeepest = 0; // the most entered at once lately
    bool m_entered; // this object holds a level
};

} // namespace Db
