/*
 * Finds a code point's flags and its case partner by binary search in run tables ordered by first
 * code point, answering 0 or the code point itself beyond the table's limit.
 */
#include "Lang/CharacterTables.h"

#include <algorithm>

namespace Lang {

std::uint32_t CharacterTables::flags(std::uint32_t codePoint) noexcept
{
    if (codePoint >= FLAG_TABLE_SIZE)
        return 0;
    const FlagRun* end = s_flagRuns + s_flagRunCount;
    // The first run starts at U+0000, so the run before upper_bound exists.
    const FlagRun* after = std::upper_bound(s_flagRuns, end, codePoint,
                                            [](std::uint32_t cp, const FlagRun& run) { return cp < run.first; });
    return after[-1].flags;
}

std::uint32_t CharacterTables::casePartner(std::uint32_t codePoint) noexcept
{
    if (codePoint >= CASE_TABLE_SIZE)
        return codePoint;
    const CaseRun* end = s_caseRuns + s_caseRunCount;
    const CaseRun* after = std::upper_bound(s_caseRuns, end, codePoint,
                                            [](std::uint32_t cp, const CaseRun& run) { return cp < run.first; });
    // The case runs need not cover every code point: this one may precede the first run or, below,
    // lie in the gap after a run's last.
    if (after == s_caseRuns)
        return codePoint;
    const CaseRun& run = after[-1];
    if (codePoint > run.last)
        return codePoint;
    // Pairs count from run.first: offset 0 goes with 1, offset 2 with 3.
    if (run.alternating)
        return (codePoint - run.first) % 2 == 0 ? codePoint + 1 : codePoint - 1;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(codePoint) + run.delta);
}

} // namespace Lang
