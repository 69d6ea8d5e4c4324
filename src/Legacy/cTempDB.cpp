/*
 * Sets up and empties the model and answers two kinds of text lookup. Both lookups are const and
 * report nothing to the sink: a missing description shows as false, a missing enum name as a
 * substitute text.
 */
#include "Legacy/cTempDB.h"

#include "Legacy/cDB2TraceLog.h"
#include "Xtl/Format.h"

cTempDB::cTempDB()
    : m_pLog(&cDB2TraceLog::shared())
{
}

cTempDB::~cTempDB()
{
    // Not virtual dispatch here: a derived model is already gone.
    cTempDB::clear();
}

// m_pLog is left alone, so a cleared model keeps reporting to the same sink.
void cTempDB::clear()
{
    m_diagRows.clear();
    m_diagByName.clear();
    m_structRows.clear();
    m_fieldRows.clear();
    m_formatSpecifiers.clear();
    m_extFormatSpecifiers.clear();
    m_diagRequestCategories.clear();
    m_diagResponseCategories.clear();
    m_diagRequests.clear();
    m_diagResponses.clear();
    m_subsysRequestCategories.clear();
    m_subsysResponseCategories.clear();
    m_subsysRequests.clear();
    m_subsysResponses.clear();
    m_eventCategories.clear();
    m_events.clear();
    m_eventIdsByName.clear();
    m_logCategories.clear();
    m_logItems.clear();
    m_messageCategories.clear();
    m_messageLevels.clear();
    m_otaCategories.clear();
    m_otaTypes.clear();
    m_nvCategories.clear();
    m_nvItems.clear();
    m_displays.clear();
    m_displayCategories.clear();
    m_enums.clear();
    m_enumEntries.clear();
    m_enumsByName.clear();
    m_descriptions.clear();
    m_conditionSpecifiers.clear();
    m_operationSpecifiers.clear();
    m_specifierFieldPairs.clear();
    m_path.clear();
}

bool cTempDB::getDescriptionText(std::int32_t id, Lang::String& text) const
{
    if (id == -1) {
        text.clear();
        return true;
    }
    // Must precede the cast below, which would turn -2 into the id 4294967294.
    if (id < -1)
        return false;
    const auto found = m_descriptions.find(static_cast<std::uint32_t>(id));
    if (found == m_descriptions.end())
        return false;
    // A description row without a text still counts as found and gives the empty text.
    text = found->second.text.value_or(Lang::String());
    return true;
}

Lang::String cTempDB::enumValueText(std::uint32_t enumId, std::int32_t value, bool numberWhenUnnamed,
                                    bool hex) const
{
    const auto found = m_enumEntries.find({enumId, value});
    if (found != m_enumEntries.end() && isNonEmpty(found->second.name))
        return *found->second.name;
    const auto bits = static_cast<std::uint32_t>(value);
    // hex wins over numberWhenUnnamed. For an unnamed value -1 in enum 7 the results are
    // "0xFFFFFFFF" with hex, "-1" with numberWhenUnnamed alone, and "Unknown [7/0xFFFFFFFF]" with
    // neither.
    if (hex)
        return Xtl::format("0x%X", bits);
    if (numberWhenUnnamed)
        return Xtl::format("%d", value);
    return Xtl::format("Unknown [%u/0x%X]", enumId, bits);
}
