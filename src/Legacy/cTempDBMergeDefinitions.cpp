// The definitions phase of a merge: format specifiers, enums with their
// entries, fields, structs and entities, each under an id free in this
// database, with every reference inside the copies re-pointed.

#include "Legacy/LegacyFiles.h"
#include "Legacy/MergeSteps.h"
#include "Legacy/NameOrder.h"
#include "Legacy/cTempDB.h"

#include <optional>
#include <set>
#include <vector>

namespace {

using IdSet32 = std::set<std::uint32_t>;

// The first id a table's counter hands out: one above its highest key.
template <class Table>
std::uint32_t counterStart(const Table& table)
{
    return table.empty() ? 0 : table.rbegin()->first + 1;
}

// The id a copy of sourceId takes in table: its own when table holds no row
// with it, counting the copies stored so far, else the counter's next value.
template <class Table>
std::uint32_t chooseId(const Table& table, std::uint32_t sourceId, std::uint32_t& counter)
{
    if (table.count(sourceId) == 0)
        return sourceId;
    while (table.count(counter) != 0)
        ++counter;
    return counter++;
}

// The last segment of a path, "\" and "/" both separating and trailing
// separators ignored.
Lang::String lastSegment(const Lang::String& path)
{
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    std::size_t end = path.size();
    while (end > 0 && isSeparator(path[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && !isSeparator(path[begin - 1]))
        --begin;
    return path.substr(begin, end - begin);
}

// prefix, "\" and text for a non-empty text and prefix; text as it is
// otherwise.
RowText prefixed(const Lang::String& prefix, const RowText& text)
{
    if (prefix.empty() || !isNonEmpty(text))
        return text;
    return prefix + "\\" + *text;
}

// The new id of a reference of 0 or more, when map holds one that a signed
// id can carry.
std::optional<std::int32_t> mappedReference(const MergeIdMap& map, std::int32_t id)
{
    const auto found = map.find(static_cast<std::uint32_t>(id));
    if (found == map.end() || found->second > 0x7FFFFFFFu)
        return std::nullopt;
    return static_cast<std::int32_t>(found->second);
}

// One call of the phase: the two databases, the maps from the other's ids
// to this one's, and whether anything failed.
class DefinitionMerge {
public:
    DefinitionMerge(const cTempDB& other, cTempDB& db)
        : m_other(other), m_db(db)
    {
    }
    DefinitionMerge(const DefinitionMerge&) = delete;
    DefinitionMerge& operator=(const DefinitionMerge&) = delete;

    void formatSpecifiers();
    void extFormatSpecifiers();
    void enums();
    void enumEntries();
    void fields();
    void structIds();
    void structCopies();
    void dropStructsWithoutNested();
    void diags();

    bool result() const { return m_result; }

private:
    // Reports text as an error and makes the result false.
    void fail(const Lang::String& text)
    {
        reportLegacy(m_db.m_pLog, text, LegacyLevel::error);
        m_result = false;
    }

    // Whether the other's struct id maps to a struct stored here; the new id
    // into newId.
    bool copiedStruct(std::int32_t structId, std::int32_t& newId) const;

    const cTempDB& m_other;          // the database merged in; only read
    cTempDB& m_db;                   // the database merged into
    MergeIdMap m_formatSpecifiers;   // FormatSpecifier.txt ids
    MergeIdMap m_extFormatSpecifiers; // FormatSpecifierEx.txt ids
    MergeIdMap m_enums;              // enum ids
    MergeIdMap m_fields;             // field ids
    MergeIdMap m_structs;            // struct ids, copied or not
    IdSet32 m_entryEnums;            // the other's enums whose entries are merged
    IdSet32 m_copiedStructs;         // new ids of the structs stored here
    bool m_result = true;            // false once a copy failed or an enum matched by name
};

void DefinitionMerge::formatSpecifiers()
{
    FormatSpecifierTable& table = m_db.m_formatSpecifiers;
    std::uint32_t counter = counterStart(table);
    for (const auto& [sourceId, source] : m_other.m_formatSpecifiers) {
        if (!isNonEmpty(source.printFormat) || !source.printArgs.has_value())
            continue;
        FormatSpecifierRow copy = cloneFormatSpecifierRow(source);
        copy.id = chooseId(table, sourceId, counter);
        if (isNonEmpty(copy.printFormat) && copy.printArgs.has_value()) {
            m_formatSpecifiers[sourceId] = copy.id;
            table[copy.id] = copy;
        } else {
            fail(Xtl::format("DB Merge [%s] Error copying format specifier '%u'",
                             legacyDisplayNames[FormatSpecifierFile], sourceId));
        }
    }
}

void DefinitionMerge::extFormatSpecifiers()
{
    FormatSpecifierTable& table = m_db.m_extFormatSpecifiers;
    const Lang::String prefix = lastSegment(m_other.m_path);
    std::uint32_t counter = counterStart(table);
    for (const auto& [sourceId, source] : m_other.m_extFormatSpecifiers) {
        if (!source.isValidExtended())
            continue;
        FormatSpecifierRow withPrefix = source;
        withPrefix.printFormat = prefixed(prefix, source.printFormat);
        withPrefix.printArgs = prefixed(prefix, source.printArgs);
        FormatSpecifierRow copy = cloneFormatSpecifierExRow(withPrefix);
        copy.id = chooseId(table, sourceId, counter);
        if (copy.isValidExtended()) {
            m_extFormatSpecifiers[sourceId] = copy.id;
            table[copy.id] = copy;
        } else {
            fail(Xtl::format("DB Merge [%s] Error copying format specifier '%u'",
                             legacyDisplayNames[FormatSpecifierExFile], sourceId));
        }
    }
}

void DefinitionMerge::enums()
{
    const char* name = legacyDisplayNames[EnumFile];
    EnumTable& table = m_db.m_enums;
    std::uint32_t counter = counterStart(table);
    for (const auto& [sourceId, source] : m_other.m_enums) {
        if (!isNonEmpty(source.name) || source.descriptionId < -1)
            continue;
        const auto byName = m_db.m_enumsByName.find(*source.name);
        if (byName != m_db.m_enumsByName.end()) {
            m_enums[sourceId] = byName->second.id;
            m_entryEnums.insert(sourceId);
            reportLegacy(m_db.m_pLog,
                         Xtl::format("DB Merge [%s] Duplicate enum '%s' detected, using existing ID %u", name,
                                     source.name->c_str(), byName->second.id),
                         LegacyLevel::warning);
            m_result = false;
            continue;
        }
        EnumRow copy = cloneEnumRow(source);
        copy.id = chooseId(table, sourceId, counter);
        copy.descriptionId = DescriptionMark::mark(copy.descriptionId);
        if (isNonEmpty(copy.name) && copy.descriptionId >= -1) {
            m_enums[sourceId] = copy.id;
            m_entryEnums.insert(sourceId);
            table[copy.id] = copy;
        } else {
            fail(Xtl::format("DB Merge [%s] Error copying enum '%s'", name, source.name->c_str()));
        }
    }
}

void DefinitionMerge::enumEntries()
{
    const char* name = legacyDisplayNames[EnumEntryFile];
    EnumEntryTable& table = m_db.m_enumEntries;
    for (const auto& entry : m_other.m_enumEntries) {
        const EnumEntryRow& source = entry.second;
        if (!isNonEmpty(source.name) || source.descriptionId < -1 || m_entryEnums.count(source.enumId) == 0)
            continue;
        EnumEntryRow copy = cloneEnumEntryRow(source);
        copy.enumId = m_enums.at(source.enumId);
        copy.descriptionId = DescriptionMark::mark(copy.descriptionId);
        if (!isNonEmpty(copy.name) || copy.descriptionId < -1) {
            fail(Xtl::format("DB Merge [%s] Error copying enum entry '%s'", name, source.name->c_str()));
            continue;
        }
        const auto existing = table.find(copy.key());
        if (existing != table.end()) {
            reportLegacy(m_db.m_pLog,
                         Xtl::format("DB Merge [%s] Duplicate enum entry '%s' detected, replacing '%s' for enum ID %u",
                                     name, copy.name->c_str(), existing->second.name.value_or(Lang::String()).c_str(),
                                     copy.enumId),
                         LegacyLevel::warning);
            table.erase(existing);
        }
        table[copy.key()] = copy;
    }
}

void DefinitionMerge::fields()
{
    FieldTable& table = m_db.m_fieldRows;
    std::uint32_t counter = counterStart(table);
    for (const auto& [sourceId, source] : m_other.m_fieldRows) {
        if (!source.isValid())
            continue;
        FieldRow copy = cloneFieldRow(source);
        copy.id = chooseId(table, sourceId, counter);
        if (copy.kind == 1 || copy.kind == 2) {
            const auto found = m_enums.find(copy.type);
            if (found != m_enums.end())
                copy.type = found->second;
            else
                copy.kind = -1;
        }
        copy.descriptionId = DescriptionMark::mark(copy.descriptionId);
        if (copy.isValid()) {
            m_fields[sourceId] = copy.id;
            table[copy.id] = copy;
        } else {
            fail(Xtl::format("DB Merge [%s] Error copying field '%s'", legacyDisplayNames[FieldFile],
                             source.name->c_str()));
        }
    }
}

void DefinitionMerge::structIds()
{
    const StructTable& table = m_db.m_structRows;
    std::uint32_t counter = table.empty() ? 0 : table.rbegin()->first.first + 1;
    // A struct id is taken here when any fragment has it: a copy among the
    // leftovers of a broken struct would mix with them.
    const auto takenHere = [&](std::uint32_t id) {
        const auto found = table.lower_bound({id, 0});
        return found != table.end() && found->first.first == id;
    };
    IdSet32 used; // new ids decided in this step, kept or handed out
    for (const auto& [key, fragment] : m_other.m_structRows) {
        if (key.second != 0 || !fragment.isValid() || m_structs.count(key.first) != 0)
            continue;
        std::uint32_t id = key.first;
        if (takenHere(id) || used.count(id) != 0) {
            while (takenHere(counter) || used.count(counter) != 0)
                ++counter;
            id = counter++;
        }
        used.insert(id);
        m_structs[key.first] = id;
    }
}

void DefinitionMerge::structCopies()
{
    const StructTable& source = m_other.m_structRows;
    for (auto first = source.begin(); first != source.end(); ++first) {
        if (first->first.second != 0 || !first->second.isValid())
            continue;
        const std::uint32_t structId = first->first.first;
        std::vector<StructRow> translated;
        bool whole = true;
        for (auto fragment = first; fragment != source.end() && fragment->first.first == structId; ++fragment) {
            StructRow copy = fragment->second.translateIds(m_fields, m_structs);
            if (!copy.isValid()) {
                whole = false;
                break;
            }
            translated.push_back(copy);
        }
        if (!whole)
            continue;
        for (const StructRow& copy : translated)
            m_db.m_structRows[copy.key()] = copy;
        m_copiedStructs.insert(m_structs.at(structId));
    }
}

void DefinitionMerge::dropStructsWithoutNested()
{
    StructTable& table = m_db.m_structRows;
    const auto nestsMissing = [&](std::uint32_t id) {
        for (auto fragment = table.lower_bound({id, 0}); fragment != table.end() && fragment->first.first == id;
             ++fragment)
            if (fragment->second.elementKind == StructRow::structElement &&
                m_copiedStructs.count(fragment->second.elementId) == 0)
                return true;
        return false;
    };
    // Dropping one struct can leave another without its nested struct.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto id = m_copiedStructs.begin(); id != m_copiedStructs.end();) {
            if (!nestsMissing(*id)) {
                ++id;
                continue;
            }
            table.erase(table.lower_bound({*id, 0}), table.upper_bound({*id, 0xFFFFFFFFu}));
            id = m_copiedStructs.erase(id);
            dropped = true;
        }
    }
}

bool DefinitionMerge::copiedStruct(std::int32_t structId, std::int32_t& newId) const
{
    const auto mapped = mappedReference(m_structs, structId);
    if (!mapped || m_copiedStructs.count(static_cast<std::uint32_t>(*mapped)) == 0)
        return false;
    newId = *mapped;
    return true;
}

void DefinitionMerge::diags()
{
    const char* name = legacyDisplayNames[DiagFile];
    for (const auto& [keyIds, source] : m_other.m_diagRows) {
        if (!source.isValid())
            continue;
        const char* sourceName = source.name->c_str();
        bool duplicate = false;
        for (auto [row, end] = m_db.m_diagRows.equal_range(keyIds); row != end && !duplicate; ++row)
            duplicate = row->second.name.has_value() && equalNoCase(row->second.name->c_str(), sourceName);
        if (duplicate) {
            fail(Xtl::format("DB Merge [%s] Duplicate DIAG entity '%s' detected, using existing entity", name,
                             sourceName));
            continue;
        }
        std::int32_t structId = source.structId;
        std::int32_t formatSpecifierId = source.formatSpecifierId;
        std::int32_t extFormatSpecifierId = source.extFormatSpecifierId;
        bool found = true;
        if (source.structId >= 0 && !copiedStruct(source.structId, structId)) {
            fail(Xtl::format("DB Merge [%s] Error copying DIAG entity '%s', unable to find structure ID %u", name,
                             sourceName, static_cast<std::uint32_t>(source.structId)));
            found = false;
        }
        const auto mapSpecifier = [&](const MergeIdMap& map, std::int32_t& id) {
            if (id < 0)
                return;
            const auto mapped = mappedReference(map, id);
            if (mapped) {
                id = *mapped;
                return;
            }
            fail(Xtl::format("DB Merge [%s] Error copying DIAG entity '%s', unable to find format specifier ID %u",
                             name, sourceName, static_cast<std::uint32_t>(id)));
            found = false;
        };
        mapSpecifier(m_formatSpecifiers, formatSpecifierId);
        mapSpecifier(m_extFormatSpecifiers, extFormatSpecifierId);
        if (!found)
            continue;
        DiagRow copy = cloneDiagRow(source);
        copy.structId = structId;
        copy.formatSpecifierId = formatSpecifierId;
        copy.extFormatSpecifierId = extFormatSpecifierId;
        if (copy.isValid())
            m_db.m_diagRows.emplace(copy.keyIds, copy);
        else
            fail(Xtl::format("DB Merge [%s] Error copying DIAG entity '%s', ", name, sourceName));
    }
}

} // namespace

bool cTempDB::mergeDefinitions(const cTempDB& other)
{
    DefinitionMerge merge(other, *this);
    merge.formatSpecifiers();
    merge.extFormatSpecifiers();
    merge.enums();
    merge.enumEntries();
    validateEnums(); // rebuilds the name index; its findings do not fail the merge
    merge.fields();
    merge.structIds();
    merge.structCopies();
    merge.dropStructsWithoutNested();
    merge.diags();
    return checkDiagNames() && merge.result();
}
