// The edits of a loaded model in place: the proprietary strip and the
// replacement of enum 10002's entries.

#include "Legacy/LegacyFiles.h"
#include "Legacy/RowCopy.h"
#include "Legacy/cTempDB.h"

namespace {

// The enumeration whose entries setEnum10002Entries replaces.
constexpr std::uint32_t replacedEnumId = 10002;

// The plain type codes that stripped enumeration fields of kind 1 and of
// kind 2 take; both hold any enumeration's width of 1 to 32 bits.
constexpr std::uint32_t strippedKind1Type = 6;
constexpr std::uint32_t strippedKind2Type = 5;

} // namespace

bool cTempDB::stripProprietary()
{
    for (auto entity = m_diagRows.begin(); entity != m_diagRows.end();)
        entity = entity->second.internalFlag ? m_diagRows.erase(entity) : std::next(entity);

    for (auto& [id, field] : m_fieldRows) {
        if (!field.internalFlag)
            continue;
        field.name = Lang::String(proprietaryName);
        field.hexDisplay = true;
        if (field.kind == 1) {
            field.kind = 0;
            field.type = strippedKind1Type;
        } else if (field.kind == 2) {
            field.kind = 0;
            field.type = strippedKind2Type;
        }
    }
    // The index would still name the entities just removed.
    indexDiagNames(nullptr);
    return true;
}

bool cTempDB::setEnum10002Entries(const DescriptionTable& replacement)
{
    for (auto entry = m_enumEntries.begin(); entry != m_enumEntries.end();) {
        const EnumEntryRow& row = entry->second;
        if (!isNonEmpty(row.name) || row.descriptionId < -1) {
            ++entry;
            continue;
        }
        if (row.enumId > replacedEnumId)
            break;
        entry = row.enumId == replacedEnumId ? m_enumEntries.erase(entry) : std::next(entry);
    }

    for (const auto& [id, description] : replacement) {
        const DescriptionRow copy = cloneDescriptionRow(description);
        if (!isNonEmpty(copy.text))
            continue;
        EnumEntryRow row;
        row.enumId = replacedEnumId;
        row.value = static_cast<std::int32_t>(copy.id); // ids above 2147483647 wrap to negative values
        row.hexValue = false;
        row.name = copy.text;
        row.descriptionId = -1;
        const EnumEntryRow::Key key = row.key();
        m_enumEntries.insert_or_assign(key, std::move(row));
    }
    return validateEnums();
}
