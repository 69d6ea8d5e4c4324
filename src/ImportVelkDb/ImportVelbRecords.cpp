// The table records of the importer: one EntityRecord per legacy item in its
// diagnostic table, and the update that gives a record its payload type.

#include "ImportVelkDb/ImportVelb.h"

#include "Db/Schema/Description.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/Record.h"
#include "Diag/Db/Catalogue.h"
#include "Diag/Db/CatalogueEnumerations.h"
#include "Diag/Db/EntityRecord.h"
#include "ImportVelkDb/StoredName.h"
#include "ImportVelkDb/SubsystemRecordId.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"
#include "Variant/Atom.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <optional>
#include <type_traits>
#include <variant>

namespace ImportVelkDb {

// The legacy item table of a kind, as a member of the legacy model.
using ItemTableMember = std::variant<DiagRequestTable cTempDB::*, EventTable cTempDB::*, ::LogItemTable cTempDB::*,
                                     SubsysRequestTable cTempDB::*, NvItemTable cTempDB::*>;

// Ties a kind to the members that serve it. Since these are pointers to members and not objects,
// one static descriptor works for any importer and database. The alternative held in items
// decides, through std::visit, for which row type the templates below run.
struct ImportVelb::EntityKind {
    Rc::Pointer<::Db::Table> (Diag::Db::Database::*table)() const; // its diagnostic table
    ItemTableMember items;                                          // its legacy items
    ::CategoryTable cTempDB::*categories;                           // its legacy categories
    CategoryIds ImportVelb::*categoryIds;                           // legacy category -> category
    std::int32_t rootId;                                            // its root category
};

namespace {

using Diag::Db::entityRecordBits;

// The recordIdOf overloads give the id under which a row is stored in its diagnostic table. The
// templates below compare this id and not the map key, so a new row type needs its own overload
// here.
std::uint32_t recordIdOf(const DiagRequestRow& row)
{
    return row.id;
}
std::uint32_t recordIdOf(const EventIdRow& row)
{
    return row.id;
}
std::uint32_t recordIdOf(const LogItemRow& row)
{
    return row.code;
}
// A subsystem item has no single id: both halves go into one number. updateEntityTableRecord has
// to build the same number, or it will not find the record again.
std::uint32_t recordIdOf(const SubsysRequestRow& row)
{
    return subsystemRecordId(row.subsystemId, row.commandCode);
}
std::uint32_t recordIdOf(const NvItemRow& row)
{
    return row.id;
}

// The second record id of an item whose own id is 19, else nothing.
std::optional<std::uint32_t> aliasOf(const SubsysRequestRow& row)
{
    // The subsystem half alone is tested, so each command of the aliased subsystem gets a second
    // id, with its command code unchanged.
    if (row.subsystemId != aliasedId)
        return std::nullopt;
    return subsystemRecordId(aliasId, row.commandCode);
}
// Serves the other row types. For a SubsysRequestRow the plain overload above is the better match,
// so this one is not chosen.
template <class Row>
std::optional<std::uint32_t> aliasOf(const Row& row)
{
    if (recordIdOf(row) != aliasedId)
        return std::nullopt;
    return aliasId;
}

// A linear scan over computed record ids. populateEntityTable reaches it just for items that have
// an alias, which keeps the cost small.
template <class Items>
bool holdsRecordId(const Items& items, std::uint32_t recordId)
{
    for (const auto& [key, row] : items)
        if (recordIdOf(row) == recordId)
            return true;
    return false;
}

// The entity marks a legacy name carries anywhere, with case.
std::uint32_t entityFlagsOf(const Lang::String& name)
{
    // The marks add up: "Internal - Foo" yields both ENTITY_EXTERNAL and ENTITY_INTERNAL, and an
    // empty name yields ENTITY_EXTERNAL alone. Callers must pass the legacy name before its prefix
    // is stripped, or the mark is lost.
    std::uint32_t flags = Diag::Db::ENTITY_EXTERNAL;
    if (name.find("Internal") != Lang::String::npos)
        flags |= Diag::Db::ENTITY_INTERNAL;
    if (name.find("Obsolete") != Lang::String::npos)
        flags |= Diag::Db::ENTITY_OBSOLETE;
    if (name.find("Reserved") != Lang::String::npos)
        flags |= Diag::Db::ENTITY_RESERVED;
    return flags;
}

// A record of zero bytes: no stale bytes reach the file.
Diag::Db::EntityRecord zeroRecord()
{
    // The table receives a record by address with a length in bits, so the layout of the struct is
    // what gets stored. A changed size must stop the build here.
    static_assert(sizeof(Diag::Db::EntityRecord) == 276, "an entity record has no padding");
    return Diag::Db::EntityRecord{};
}

// The id a category id map gives the smallest of ids, else no id.
std::int32_t categoryOf(const std::map<std::int32_t, std::int32_t>& categoryIds, const IdSet& ids)
{
    // begin() of an empty set must not be read. Just the first id counts: for {4, 9} the map is
    // asked for 4, and if 4 is missing the result is noId even when 9 is mapped.
    if (ids.empty())
        return ::Db::noId;
    const auto found = categoryIds.find(*ids.begin());
    return found == categoryIds.end() ? ::Db::noId : found->second;
}

// Reports on the error stream and returns, so a refused record does not stop the import.
void reportRefused(const char* call, const char* location)
{
    std::cerr << call << " failed.\n" << location << "\n";
}

// Message text for reportRefused and nothing more; the calls really made pass entityRecordBits as
// the length.
const char* const insertCall = "pTable->insertRecord(&entity, "
                               "(Lang::BITS_PER_BYTE*(static_cast<Lang::Platform::Size>(sizeof(entity))))).second";
const char* const updateCall = "pTable->updateRecord(pRecord, "
                               "(Lang::BITS_PER_BYTE*(static_cast<Lang::Platform::Size>(sizeof(*pRecord)))))";

bool insert(::Db::Table& table, const Diag::Db::EntityRecord& record)
{
    return table.insertRecord(&record, entityRecordBits).second;
}

// The kinds whose items become NV records, which keep the entity's name.
bool isNvKind(std::int32_t kind)
{
    // These are the two kinds that entityKind maps to the NV item table, so the two places must
    // change together.
    return kind == 6 || kind == 7;
}

// NV records past this id are renamed after their entity.
constexpr std::int32_t lastFixedNvId = 7232;

} // namespace

// The descriptors are static, so the returned pointer stays valid after the call. Several kinds
// may share one: 3 and 11 both give the subsystem responses. Callers must test for null, which
// comes back for kinds outside 0 to 11 and also for the gaps 8 to 10.
const ImportVelb::EntityKind* ImportVelb::entityKind(std::int32_t kind) noexcept
{
    using Database = Diag::Db::Database;
    static const EntityKind requests{&Database::getRequestsTable, &cTempDB::m_diagRequests,
                                     &cTempDB::m_diagRequestCategories, &ImportVelb::m_requestCategoryIds,
                                     Diag::Db::knownRequestsCategoryId};
    static const EntityKind responses{&Database::getResponsesTable, &cTempDB::m_diagResponses,
                                      &cTempDB::m_diagResponseCategories, &ImportVelb::m_responseCategoryIds,
                                      Diag::Db::knownResponsesCategoryId};
    static const EntityKind subsysRequests{&Database::getSubsystemRequestsTable, &cTempDB::m_subsysRequests,
                                           &cTempDB::m_subsysRequestCategories,
                                           &ImportVelb::m_subsysRequestCategoryIds,
                                           Diag::Db::knownSubsystemRequestsCategoryId};
    static const EntityKind subsysResponses{&Database::getSubsystemResponsesTable, &cTempDB::m_subsysResponses,
                                            &cTempDB::m_subsysResponseCategories,
                                            &ImportVelb::m_subsysResponseCategoryIds,
                                            Diag::Db::knownSubsystemResponsesCategoryId};
    static const EntityKind events{&Database::getEventsTable, &cTempDB::m_events, &cTempDB::m_eventCategories,
                                   &ImportVelb::m_eventCategoryIds, Diag::Db::knownEventsCategoryId};
    static const EntityKind logItems{&Database::getLogsTable, &cTempDB::m_logItems, &cTempDB::m_logCategories,
                                     &ImportVelb::m_logCategoryIds, Diag::Db::knownLogItemsCategoryId};
    static const EntityKind nvItems{&Database::getNvItemsTable, &cTempDB::m_nvItems, &cTempDB::m_nvCategories,
                                    &ImportVelb::m_nvCategoryIds, Diag::Db::knownNvItemsCategoryId};
    // By entity kind; 8 to 10 have no table.
    static const std::array<const EntityKind*, 12> kinds{
        &requests, &responses, &subsysRequests, &subsysResponses, &events, &logItems,
        &nvItems,  &nvItems,   nullptr,         nullptr,          nullptr, &subsysResponses,
    };
    if (kind < 0 || static_cast<std::size_t>(kind) >= kinds.size())
        return nullptr;
    return kinds[static_cast<std::size_t>(kind)];
}

// Takes off one marker at most, and just at the very start: "Internal - Obsolete - X" becomes
// "Obsolete - X", while "X Internal" stays as it is. entityFlagsOf is looser and finds the bare
// word anywhere.
Lang::String ImportVelb::stripNamePrefix(const Lang::String& name)
{
    for (const std::string_view marker : {"Internal - ", "Obsolete - ", "Reserved - "})
        if (name.compare(0, marker.size(), marker) == 0)
            return name.substr(marker.size());
    return name;
}

// The database must be set before this call, as it is dereferenced at once. The category id maps
// are read here and not extended, so they must be filled first: an item whose category is not
// mapped yet is stored with noId.
void ImportVelb::populateTables()
{
    const Diag::Db::Database& database = *m_pDiagDb;
    populateEntityTable(m_eventCategoryIds, database.getEventsTable(), m_events);
    populateEntityTable(m_logCategoryIds, database.getLogsTable(), m_logItems);
    populateDebugMsgTable();
    populateEntityTable(m_requestCategoryIds, database.getRequestsTable(), m_diagRequests);
    populateEntityTable(m_responseCategoryIds, database.getResponsesTable(), m_diagResponses);
    populateEntityTable(m_subsysRequestCategoryIds, database.getSubsystemRequestsTable(), m_subsysRequests);
    populateEntityTable(m_subsysResponseCategoryIds, database.getSubsystemResponsesTable(), m_subsysResponses);
    populateEntityTable(m_nvCategoryIds, database.getNvItemsTable(), m_nvItems);
}

// Writes one record per legacy row, plus a second one where aliasOf gives an id. A refused insert
// is reported and the loop goes on with the next step.
template <class Items>
void ImportVelb::populateEntityTable(CategoryIds& ids, const Rc::Pointer<::Db::Table>& table, const Items& items)
{
    if (!table)
        return;
    for (const auto& [key, row] : items) {
        const Lang::String name = row.name.value_or(Lang::String());
        Diag::Db::EntityRecord record = zeroRecord();
        record.id = static_cast<std::int32_t>(recordIdOf(row));

        // An item whose id is a supported known log code, of whatever kind,
        // takes the converter's own name.
        Lang::String shownName = stripNamePrefix(name);
        // The lookup goes by record id alone, so the kind of the item plays no part. Just the
        // shown name is replaced; the flags still come from the legacy name.
        const LogItemEntry* known = findLogItem(m_logItemView, recordIdOf(row));
        if (known != nullptr && (known->filter & Diag::Db::UNSUPPORTED) == 0)
            shownName = logItemName(recordIdOf(row), m_logItemView);
        record.name = storedName(shownName);
        record.categoryId = categoryOf(ids, row.categoryIds);
        // noId marks the type and description as open. updateEntityTableRecord fills them later,
        // and just where they still hold noId.
        record.typeId = ::Db::noId;
        record.descId = ::Db::noId;
        // Uses the unstripped name: an item "Obsolete - Foo" without a known log name is stored as
        // "Foo", and its flags alone still tell that it is obsolete.
        record.flags = entityFlagsOf(name);

        if (!insert(*table, record))
            reportRefused(insertCall, "ImportVelb(3425) : ImportVelkDb::ImportVelb::populateEntityTable");

        // The alias never takes the place of a real item of that id.
        const std::optional<std::uint32_t> alias = aliasOf(row);
        // The whole item table is searched, not just the rows already written, so a real item that
        // comes later in the loop keeps its id too.
        if (!alias || holdsRecordId(items, *alias))
            continue;
        // The alias record differs from the first one in its id alone; name, category and flags
        // are shared.
        record.id = static_cast<std::int32_t>(*alias);
        if (!insert(*table, record))
            reportRefused(insertCall, "ImportVelb(3432) : ImportVelkDb::ImportVelb::populateEntityTable");
    }
}

// Simpler than populateEntityTable: the name keeps its marker, no known log name replaces it, and
// no alias is written.
void ImportVelb::populateDebugMsgTable()
{
    const Rc::Pointer<::Db::Table> table = m_pDiagDb->getDebugMessagesTable();
    if (!table)
        return;
    for (const auto& [key, row] : m_messageLevels) {
        const Lang::String name = row.name.value_or(Lang::String());
        Diag::Db::EntityRecord record = zeroRecord();
        // Subsystem and level are packed by the same helper that packs subsystem and command for
        // the request tables.
        record.id = static_cast<std::int32_t>(subsystemRecordId(row.ssid, row.level));
        record.name = storedName(name);
        // Message categories are mapped by the subsystem id itself, so there is no set of category
        // ids to choose from; an unmapped subsystem gives noId.
        const auto category = m_messageCategoryIds.find(static_cast<std::int32_t>(row.ssid));
        record.categoryId = category == m_messageCategoryIds.end() ? ::Db::noId : category->second;
        record.typeId = ::Db::noId;
        record.descId = ::Db::noId;
        record.flags = entityFlagsOf(name);
        if (!insert(*table, record))
            reportRefused(insertCall, "ImportVelb(3468) : ImportVelkDb::ImportVelb::populateDebugMsgTable");
    }
}

// Null covers an unknown kind as well as an unset database, so callers need just one test.
Rc::Pointer<::Db::Table> ImportVelb::entityTable(std::int32_t kind) const
{
    const EntityKind* entity = entityKind(kind);
    if (entity == nullptr || !m_pDiagDb)
        return nullptr;
    return ((*m_pDiagDb).*entity->table)();
}

// Just the low 16 bits of kind count, so 0x10005 is treated as kind 5. Both lookups must narrow it
// in the same way, because the table test below also stands in for a null test of entity.
Diag::Db::EntityRecord ImportVelb::addEntityRecordByKind(std::uint32_t kind, std::uint32_t id)
{
    const EntityKind* entity = entityKind(static_cast<std::uint16_t>(kind));
    const Rc::Pointer<::Db::Table> table = entityTable(static_cast<std::uint16_t>(kind));
    if (!table)
        return zeroRecord();
    return std::visit(
        [&](auto member) {
            return addEntityRecord(table, this->*member, this->*entity->categories, this->*entity->categoryIds,
                                   entity->rootId, id);
        },
        entity->items);
}

// Returns an empty string for an unknown kind, for an item that is not there and for one without a
// name, so callers cannot tell these apart. It reads the legacy tables and needs no database.
Lang::String ImportVelb::itemName(std::uint32_t kind, std::uint32_t id) const
{
    const EntityKind* entity = entityKind(static_cast<std::uint16_t>(kind));
    if (entity == nullptr)
        return Lang::String();
    return std::visit(
        [&](auto member) {
            const auto& items = this->*member;
            // Compares record ids, so for subsystem kinds id must be the packed number. An alias
            // id finds nothing unless a real item has it, since aliases exist just as written
            // records.
            const auto item = std::find_if(items.begin(), items.end(),
                                           [id](const auto& entry) { return recordIdOf(entry.second) == id; });
            return item == items.end() ? Lang::String() : item->second.name.value_or(Lang::String());
        },
        entity->items);
}

// Adds the record of a single item. Unlike populateEntityTable it keeps the marker in the name,
// writes no alias and imports a category that has no id yet.
template <class Items>
Diag::Db::EntityRecord ImportVelb::addEntityRecord(const Rc::Pointer<::Db::Table>& table, const Items& items,
                                                   const ::CategoryTable& categories, CategoryIds& ids,
                                                   std::int32_t rootId, std::uint32_t id)
{
    Diag::Db::EntityRecord record = zeroRecord();
    const auto item =
        std::find_if(items.begin(), items.end(), [id](const auto& entry) { return recordIdOf(entry.second) == id; });
    // Nothing has been filled in yet, so an unknown item gives back a zero record and leaves the
    // table and the categories untouched.
    if (item == items.end())
        return record;
    const auto& row = item->second;
    const Lang::String name = row.name.value_or(Lang::String());
    record.id = static_cast<std::int32_t>(id);
    record.name = storedName(name);

    std::int32_t categoryId = ::Db::noId;
    if (!row.categoryIds.empty()) {
        const std::int32_t legacyId = *row.categoryIds.begin();
        CategoryChain chain;
        // The search comes first so that an existing category is used again. On noId the category
        // is imported; otherwise the same chain object goes on to resolveCategoryChain, whose
        // result replaces the id found.
        categoryId = findCategoryId(rootId, ids, categories, legacyId, chain);
        if (categoryId == ::Db::noId)
            categoryId = importCategory(rootId, ids, categories, legacyId);
        else
            categoryId = resolveCategoryChain(categoryId, ids, categories, legacyId, chain);
    }
    record.categoryId = categoryId;
    record.typeId = ::Db::noId;
    record.descId = ::Db::noId;
    record.flags = entityFlagsOf(name);

    // A refusal is just reported: the filled record is returned all the same, so the result does
    // not prove that it was stored.
    if (table && !insert(*table, record))
        reportRefused(insertCall, "ImportVelb(3792) : ImportVelkDb::ImportVelb::addEntityRecord");
    return record;
}

// Picks the table pair for the row's kind and leaves the work to updateEntityTableRecord. On the
// early return name keeps the caller's value.
std::int32_t ImportVelb::updateEntityRecord(const DiagRow& row, Lang::String& name)
{
    const EntityKind* kind = entityKind(row.type);
    if (kind == nullptr || !m_pDiagDb)
        return ::Db::noId;
    const Rc::Pointer<::Db::Table> table = ((*m_pDiagDb).*kind->table)();
    return std::visit([&](auto member) { return updateEntityTableRecord(table, name, row, this->*member); },
                      kind->items);
}

// Finds the legacy item, chooses a type id, commits the description, then completes the stored
// record. The result is the id chosen for this row's payload, which may differ from the one in the
// record, as a type set earlier is kept.
template <class Items>
std::int32_t ImportVelb::updateEntityTableRecord(const Rc::Pointer<::Db::Table>& table, Lang::String& name,
                                                 const DiagRow& row, const Items& items)
{
    using Row = typename Items::mapped_type;
    typename Items::const_iterator item;
    std::uint32_t recordId = 0;
    // The subsystem tables have a key of two parts and the others a single number, so each find
    // call compiles just for its own kind of table.
    if constexpr (std::is_same_v<Row, SubsysRequestRow>) {
        // Type, subsystem and command: a shorter list names no item.
        if (row.keyIds.size() < 3)
            return ::Db::noId;
        item = items.find({row.keyIds[1], row.keyIds[2]});
        // The lookup above takes the command as it stands, while the record id takes its low 16
        // bits: 0x10005 goes in as 5.
        recordId = subsystemRecordId(row.keyIds[1], row.keyIds[2] & 0xFFFF);
    } else {
        if (row.keyIds.empty())
            return ::Db::noId;
        item = items.find(row.keyIds.back());
        // The item id is the last entry of the list; whatever stands before it is not looked at.
        recordId = row.keyIds.back();
    }
    // Up to this point nothing has been created and name is unchanged, so an unknown item has no
    // side effects.
    if (item == items.end())
        return ::Db::noId;
    const Row& itemRow = item->second;
    // For NV kinds name is an input and keeps the caller's entity name, which is used for the
    // renaming below. For the other kinds it is an output and receives the legacy name, or an
    // empty string.
    if (!isNvKind(row.type))
        name = itemRow.name.value_or(Lang::String());

    // A converted struct type without a parent is shared through its own id. One that already has
    // a parent is not reused: the row gets an id from the type table instead. A structId of -1
    // that is not in the map means no payload and leaves noId.
    std::int32_t typeId = ::Db::noId;
    if (const auto shared = m_structTypes.find(static_cast<std::uint32_t>(row.structId));
        shared != m_structTypes.end() && shared->second && shared->second->getRecord().parentTypeId == ::Db::noId)
        typeId = shared->second->getId();
    else if (row.structId != -1)
        typeId = m_pDiagDb->getTypeTable()->nextId(3);

    // The record holds just the id of its description, so the text has to be committed first. A
    // missing or empty text, or a failed commit, leaves noId.
    std::int32_t descId = ::Db::noId;
    Lang::String description;
    if (getDescriptionText(itemRow.descriptionId, description) && !description.empty()) {
        const Rc::Pointer<::Db::Description> text =
            Rc::Heap<::Db::Description>::create(Rc::Pointer<::Db::Database>(m_pDiagDb));
        text->setText(description);
        if (text->commit())
            descId = text->getId();
    }

    // The chosen type id is returned even when there is no table or no record to update.
    if (!table)
        return typeId;
    Lang::Atom key;
    key.setUint32(recordId);
    ::Db::Table::RecordIterator found = table->findRecordByValue(key, ::Db::Table::primaryKey);
    if (found == table->indexEnd(::Db::Table::primaryKey))
        return typeId;
    // Reading positions the list iterator, so it comes first.
    const unsigned char* bytes = found.getReadOnly();
    // Works on a local copy; the changes reach the table just through the write calls below.
    Diag::Db::EntityRecord record =
        Lang::buffer_load<Diag::Db::EntityRecord>(bytes, found.getListIterator().getEntryLength());

    // Record 7232 keeps its stored name, 7233 takes the entity's. The renamed record is written
    // here at once, and the update below writes it again with its type, description and flags.
    if (record.id > lastFixedNvId && isNvKind(row.type)) {
        record.name = storedName(name);
        table->insertOrUpdateRecord(&record, entityRecordBits);
    }
    // The first payload wins: if an earlier row set type 300, a later row for the same item leaves
    // 300 in place, yet still returns its own id. The description follows the same rule.
    if (record.typeId == ::Db::noId)
        record.typeId = typeId;
    if (record.descId == ::Db::noId)
        record.descId = descId;
    // The mark is added to the flags taken from the name. A row without internalFlag does not
    // clear one that is already set.
    if (row.internalFlag)
        record.flags |= Diag::Db::ENTITY_INTERNAL;
    if (!table->updateRecord(&record, entityRecordBits))
        reportRefused(updateCall, "ImportVelb(2946) : ImportVelkDb::ImportVelb::updateEntityTableRecord");
    return typeId;
}

} // namespace ImportVelkDb
