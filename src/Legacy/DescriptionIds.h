#pragma once

#include "Legacy/LegacyTables.h"
#include "Legacy/cDB2StatusLog.h"

namespace DescriptionIds {

// The largest id a description may have; the ids above are kept for the
// merge's own marks.
inline constexpr std::int32_t largest = 0x0EFFFFFF;

// Checks one description id and cuts a bad one to -1 with its message.
bool check(const DescriptionTable& descriptions, std::int32_t& descriptionId, const char* displayName,
           cDB2StatusLog* sink);

} // namespace DescriptionIds

// Checks the description id of every row of rows in key order: -1 and the
// id of an existing description pass; an id of 0 to 251,658,239 that no
// description has gets "DB [%s] Invalid description ID specified %d,
// resetting to -1", any other id "DB [%s] Invalid description ID detected
// %d, resetting to -1", both errors under displayName, and becomes -1.
// Returns false when anything was reported. Rows is a table of any row with
// a descriptionId.
template <class Table>
bool checkDescriptionIds(const DescriptionTable& descriptions, Table& rows, const char* displayName,
                         cDB2StatusLog* sink)
{
    bool result = true;
    for (auto& entry : rows)
        result = DescriptionIds::check(descriptions, entry.second.descriptionId, displayName, sink) && result;
    return result;
}
