// The checks that rebuild the model's name indexes.

#include "Legacy/LegacyFiles.h"
#include "Legacy/LegacyReport.h"
#include "Legacy/cTempDB.h"
#include "Xtl/Format.h"

// Rebuilds the by-name indexes of events, enums and DIAG entities from the model's tables and
// reports names that occur twice. Each check empties its index, walks its table and inserts with
// try_emplace, so the first holder of a name keeps it and a later one yields an error and a false
// result. The walk goes on after an error, so one call reports all the clashes of its table.
bool cTempDB::checkDuplicateEventNames()
{
    m_eventIdsByName.clear();
    bool result = true;
    for (const auto& [id, event] : m_events) {
        if (!event.isValid())
            continue;
        if (!m_eventIdsByName.try_emplace(*event.name, id).second) {
            reportLegacy(m_pLog,
                         Xtl::format("DB [%s] Duplicate event (by name) detected '%s'", legacyDisplayNames[EventIdFile],
                                     event.name->c_str()),
                         LegacyLevel::error);
            result = false;
        }
    }
    return result;
}

bool cTempDB::validateEnums()
{
    m_enumsByName.clear();
    bool result = true;
    const char* displayName = legacyDisplayNames[EnumFile];
    // The header has no increment: the inner loop moves entry past the whole run of one enum id,
    // which relies on the keys being ordered by enum id first. Keys (5,0), (5,1), (7,0) give two
    // passes, one for 5 and one for 7. An enum without entries is not visited and so gets no index
    // entry.
    for (auto entry = m_enumEntries.begin(); entry != m_enumEntries.end();) {
        const std::uint32_t enumId = entry->first.first;
        EnumNameEntry collected;
        collected.id = enumId;
        for (; entry != m_enumEntries.end() && entry->first.first == enumId; ++entry)
            collected.entries.emplace(entry->first.second, entry->second.name.value_or(Lang::String()));

        const auto found = m_enums.find(enumId);
        if (found == m_enums.end()) {
            reportLegacy(m_pLog, Xtl::format("DB [%s] Missing enum ID detected %u", displayName, enumId),
                         LegacyLevel::error);
            result = false;
            // entry already stands on the next enum id here, so continue does not meet the same
            // one again.
            continue;
        }
        const Lang::String name = found->second.name.value_or(Lang::String());
        if (!m_enumsByName.try_emplace(name, std::move(collected)).second) {
            reportLegacy(m_pLog, Xtl::format("DB [%s] Duplicate enum (by name) detected '%s'", displayName, name.c_str()),
                         LegacyLevel::error);
            result = false;
        }
    }
    return result;
}

bool cTempDB::checkDiagNames()
{
    return indexDiagNames(m_pLog);
}

bool cTempDB::indexDiagNames(cDB2StatusLog* sink)
{
    m_diagByName.clear();
    bool result = true;
    for (const auto& [keyIds, entity] : m_diagRows) {
        if (!entity.isValid())
            continue;
        // The index entry keeps the key ids, so a name leads back to its row in m_diagRows.
        if (!m_diagByName.try_emplace(*entity.name, DiagNameEntry{*entity.name, keyIds}).second) {
            reportLegacy(sink,
                         Xtl::format("DB [%s] Duplicate DIAG entity (by name) detected '%s'",
                                     legacyDisplayNames[DiagFile], entity.name->c_str()),
                         LegacyLevel::error);
            result = false;
        }
    }
    return result;
}
