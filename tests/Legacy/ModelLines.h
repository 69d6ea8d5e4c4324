/*
 * Walks the tables of a cTempDB in a fixed order and lets each row write itself as a line. addRows
 * does this for one table, and modelLines joins the results and adds the three name indexes at the
 * end. Rows come in the order their table holds them, so two models give equal lists only if that
 * order agrees too.
 */
#pragma once

// The whole content of a legacy model as text: each row of each table as the
// line it is written as, after its table's display name, and the name
// indexes, so that two models compare with one EXPECT_EQ.

#include "Legacy/LegacyFiles.h"
#include "Legacy/cTempDB.h"

#include <string>
#include <vector>

namespace Testing {

namespace ModelLinesDetail {

// The file index does two jobs: it picks the display name put before each line, and for format
// specifiers it also decides between the plain and the extended form.
template <class Table>
void addRows(std::vector<std::string>& lines, LegacyFileIndex file, const Table& table)
{
    for (const auto& entry : table) {
        Lang::String line;
        // Tested at compile time, so that row types without toLineExtended can use this template
        // as well.
        if constexpr (requires { entry.second.toLineExtended(line); }) {
            // Both calls return false when the row cannot be written. The marker then replaces
            // whatever line holds, so the row still takes its place in the list.
            if (file == FormatSpecifierExFile ? !entry.second.toLineExtended(line) : !entry.second.toLine(line))
                line = "<not writable>";
        } else if (!entry.second.toLine(line)) {
            line = "<not writable>";
        }
        lines.push_back(std::string(legacyDisplayNames[file]) + ": " + line);
    }
}

} // namespace ModelLinesDetail

inline std::vector<std::string> modelLines(const cTempDB& db)
{
    using ModelLinesDetail::addRows;
    // Index and table have to be paired by hand: a wrong index still compiles and only puts the
    // wrong name before the rows. A table not listed here takes no part in a comparison.
    std::vector<std::string> lines;
    addRows(lines, FieldFile, db.m_fieldRows);
    addRows(lines, StructFile, db.m_structRows);
    addRows(lines, DiagFile, db.m_diagRows);
    addRows(lines, EnumFile, db.m_enums);
    addRows(lines, EnumEntryFile, db.m_enumEntries);
    addRows(lines, FormatSpecifierFile, db.m_formatSpecifiers);
    addRows(lines, FormatSpecifierExFile, db.m_extFormatSpecifiers);
    addRows(lines, DiagReqCategoryFile, db.m_diagRequestCategories);
    addRows(lines, DiagRspCategoryFile, db.m_diagResponseCategories);
    addRows(lines, DiagRequestFile, db.m_diagRequests);
    addRows(lines, DiagResponseFile, db.m_diagResponses);
    addRows(lines, SubsysReqCategoryFile, db.m_subsysRequestCategories);
    addRows(lines, SubsysRspCategoryFile, db.m_subsysResponseCategories);
    addRows(lines, SubsysRequestFile, db.m_subsysRequests);
    addRows(lines, SubsysResponseFile, db.m_subsysResponses);
    addRows(lines, EventCategoryFile, db.m_eventCategories);
    addRows(lines, EventIdFile, db.m_events);
    addRows(lines, LogCategoryFile, db.m_logCategories);
    addRows(lines, LogItemFile, db.m_logItems);
    addRows(lines, MessageCategoryFile, db.m_messageCategories);
    addRows(lines, MessageLevelFile, db.m_messageLevels);
    addRows(lines, OtaCategoryFile, db.m_otaCategories);
    addRows(lines, OtaTypeFile, db.m_otaTypes);
    addRows(lines, NvCategoryFile, db.m_nvCategories);
    addRows(lines, NvItemFile, db.m_nvItems);
    addRows(lines, DescriptionFile, db.m_descriptions);
    addRows(lines, DisplayCategoryFile, db.m_displayCategories);
    addRows(lines, DisplayFile, db.m_displays);
    for (const auto& [name, entry] : db.m_diagByName)
        lines.push_back("entity name: " + name);
    for (const auto& [name, id] : db.m_eventIdsByName)
        lines.push_back("event name: " + name + " " + std::to_string(id));
    // An enum with id 3 and two entries ends in "3 with 2"; the entries themselves are written
    // from m_enumEntries above.
    for (const auto& [name, entry] : db.m_enumsByName)
        lines.push_back("enum name: " + name + " " + std::to_string(entry.id) + " with " +
                        std::to_string(entry.entries.size()));
    return lines;
}

} // namespace Testing
