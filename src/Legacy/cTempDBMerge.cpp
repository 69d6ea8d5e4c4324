/*
 * Merges another database into this one in up to three phases: entities, definitions and
 * descriptions. The definitions phase stores its copies with marked description ids; the
 * descriptions phase then copies the texts under new ids and hands the map from old to new ids to
 * the tables that refer to them, so it has to run last. A failure is remembered in the result but
 * does not stop the remaining work, and rows already merged stay. Apart from that, assignMap
 * replaces the stored id set.
 */
#include "Legacy/cTempDB.h"

#include "Legacy/MergeSteps.h"

namespace {

// The highest new description id: one above would fall in the mark range.
constexpr std::uint32_t highestDescriptionId = DescriptionMark::offset - 1;

} // namespace

// A phase runs only when its flag is exactly 1; any other value, such as 2, counts as off. With
// all three off the result is true and nothing changes.
bool cTempDB::merge(const cTempDB& other, std::uint8_t withEntities, std::uint8_t withDefinitions,
                    std::uint8_t withDescriptions)
{
    // The phases walk the other database's tables while inserting into this one's. With a single
    // object, each description copied would land behind the last key and be visited again as a
    // source.
    if (&other == this)
        return false;
    bool result = true;
    if (withEntities == 1)
        result = mergeEntities(other) && result;
    if (withDefinitions == 1)
        result = mergeDefinitions(other) && result;
    // Must follow the definitions phase, whose copied fields, enums and entries still carry marked
    // ids that have to be exchanged for the new ones.
    if (withDescriptions == 1)
        result = mergeDescriptions(other) && result;
    return result;
}

// Merges categories and items pair by pair, since items refer to categories and both must move
// together. Each call precedes "&& result", so a failing pair does not keep the next from being
// merged.
bool cTempDB::mergeEntities(const cTempDB& other)
{
    bool result = mergeCategoriesAndItems(other.m_diagRequestCategories, other.m_diagRequests,
                                          m_diagRequestCategories, m_diagRequests,
                                          legacyDisplayNames[DiagRequestFile], m_pLog);
    result = mergeCategoriesAndItems(other.m_diagResponseCategories, other.m_diagResponses, m_diagResponseCategories,
                                     m_diagResponses, legacyDisplayNames[DiagResponseFile], m_pLog) && result;
    result = mergeCategoriesAndItems(other.m_subsysRequestCategories, other.m_subsysRequests,
                                     m_subsysRequestCategories, m_subsysRequests,
                                     legacyDisplayNames[SubsysRequestFile], m_pLog) && result;
    result = mergeCategoriesAndItems(other.m_subsysResponseCategories, other.m_subsysResponses,
                                     m_subsysResponseCategories, m_subsysResponses,
                                     legacyDisplayNames[SubsysResponseFile], m_pLog) && result;
    result = mergeCategoriesAndItems(other.m_eventCategories, other.m_events, m_eventCategories, m_events,
                                     legacyDisplayNames[EventIdFile], m_pLog) && result;
    checkDuplicateEventNames(); // reports as after a load; the merge does not fail on it
    result = mergeCategoriesAndItems(other.m_logCategories, other.m_logItems, m_logCategories, m_logItems,
                                     legacyDisplayNames[LogItemFile], m_pLog) && result;
    result = mergeCategoriesAndItems(other.m_messageCategories, other.m_messageLevels, m_messageCategories,
                                     m_messageLevels, legacyDisplayNames[MessageLevelFile], m_pLog) && result;
    result = mergeCategoriesAndItems(other.m_nvCategories, other.m_nvItems, m_nvCategories, m_nvItems,
                                     legacyDisplayNames[NvItemFile], m_pLog) && result;
    result = mergeCategoriesAndItems(other.m_displayCategories, other.m_displays, m_displayCategories, m_displays,
                                     legacyDisplayNames[DisplayFile], m_pLog) && result;
    return result;
}

// Appends the other database's descriptions behind this one's and re-points the references. Unlike
// the definitions phase, it never keeps a source id, even a free one: with 41 as the highest id
// here, the other's 3 and 7 become 42 and 43.
bool cTempDB::mergeDescriptions(const cTempDB& other)
{
    const char* name = legacyDisplayNames[DescriptionFile];
    std::uint32_t counter = m_descriptions.empty() ? 0 : m_descriptions.rbegin()->first + 1;
    MergeIdMap map;
    bool result = true;
    for (const auto& entry : other.m_descriptions) {
        const DescriptionRow& source = entry.second;
        // A row without text takes no new id and gets no entry in the map.
        if (!isNonEmpty(source.text))
            continue;
        DescriptionRow copy = cloneDescriptionRow(source);
        copy.id = counter;
        // Past the limit a new id could not be told from a marked one. As the counter only grows,
        // once one copy fails for this reason the later ones fail too, each with its own report.
        if (counter <= highestDescriptionId && isNonEmpty(copy.text)) {
            // The key is the id in the other database, the one that copied rows were made with.
            map[entry.first] = counter;
            m_descriptions[counter] = copy;
        } else {
            reportLegacy(m_pLog, Xtl::format("DB Merge [%s] Error copying description '%u'", name, entry.first),
                         LegacyLevel::error);
            result = false;
        }
        // Advances after a failed copy as well, so the new ids can have gaps.
        ++counter;
    }

    // These are this database's own tables, where rows present before the merge stand beside
    // copies. The mark on a copy's description id is what separates the two: an unmarked 3 means
    // description 3 of this database, a marked 3 the other's, now found through the map.
    result = reassignDescriptionIds(map, m_fieldRows, legacyDisplayNames[FieldFile], m_pLog) && result;
    result = reassignDescriptionIds(map, m_diagRequestCategories, legacyDisplayNames[DiagReqCategoryFile], m_pLog)
             && result;
    result =
        reassignDescriptionIds(map, m_diagResponseCategories, legacyDisplayNames[DiagRspCategoryFile], m_pLog)
        && result;
    result =
        reassignDescriptionIds(map, m_subsysRequestCategories, legacyDisplayNames[SubsysReqCategoryFile], m_pLog)
        && result;
    result = reassignDescriptionIds(map, m_subsysResponseCategories, legacyDisplayNames[SubsysRspCategoryFile],
                                    m_pLog)
             && result;
    result = reassignDescriptionIds(map, m_eventCategories, legacyDisplayNames[EventCategoryFile], m_pLog) && result;
    result = reassignDescriptionIds(map, m_logCategories, legacyDisplayNames[LogCategoryFile], m_pLog) && result;
    result = reassignDescriptionIds(map, m_messageCategories, legacyDisplayNames[MessageCategoryFile], m_pLog)
             && result;
    result = reassignDescriptionIds(map, m_otaCategories, legacyDisplayNames[OtaCategoryFile], m_pLog) && result;
    result = reassignDescriptionIds(map, m_nvCategories, legacyDisplayNames[NvCategoryFile], m_pLog) && result;
    result = reassignDescriptionIds(map, m_displayCategories, legacyDisplayNames[DisplayCategoryFile], m_pLog)
             && result;
    result = reassignDescriptionIds(map, m_events, legacyDisplayNames[EventIdFile], m_pLog) && result;
    result = reassignDescriptionIds(map, m_logItems, legacyDisplayNames[LogItemFile], m_pLog) && result;
    result = reassignDescriptionIds(map, m_nvItems, legacyDisplayNames[NvItemFile], m_pLog) && result;
    result = reassignDescriptionIds(map, m_displays, legacyDisplayNames[DisplayFile], m_pLog) && result;
    result = reassignDescriptionIds(map, m_enums, legacyDisplayNames[EnumFile], m_pLog) && result;
    result = reassignDescriptionIds(map, m_enumEntries, legacyDisplayNames[EnumEntryFile], m_pLog) && result;
    return result;
}

// Replaces the stored set as a whole instead of adding to it, so an empty argument empties it.
// Passing the member itself leaves it as it is, and the result is true either way.
bool cTempDB::assignMap(const std::set<std::uint32_t>& ids)
{
    if (&ids != &m_idSet)
        m_idSet = ids;
    return true;
}
