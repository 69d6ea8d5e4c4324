/*
 * Decides whether one description id may stay, and overwrites the caller's variable with -1 when
 * it may not.
 */
#include "Legacy/DescriptionIds.h"

#include "Legacy/LegacyReport.h"
#include "Xtl/Format.h"

namespace DescriptionIds {

bool check(const DescriptionTable& descriptions, std::int32_t& descriptionId, const char* displayName,
           cDB2StatusLog* sink)
{
    const std::int32_t id = descriptionId;
    if (id == -1)
        return true;
    // The range test guards the cast: -5 would become 4294967291 as unsigned, so the table is
    // asked only about ids from 0 to largest.
    const bool inRange = id >= 0 && id <= largest;
    if (inRange && descriptions.contains(static_cast<std::uint32_t>(id)))
        return true;
    reportLegacy(sink,
                 inRange ? Xtl::format("DB [%s] Invalid description ID specified %d, resetting to -1", displayName, id)
                         : Xtl::format("DB [%s] Invalid description ID detected %d, resetting to -1", displayName, id),
                 LegacyLevel::error);
    descriptionId = -1;
    return false;
}

} // namespace DescriptionIds
