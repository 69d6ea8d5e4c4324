// The record structs of the importer: unions over the rows of a diagnostic
// table, chosen by the row id, inside the structs that hold the choosing
// field, and the tblLogs rows that name them.

#include "ImportVelkDb/ImportVelb.h"

#include "App/MessagePublisher.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Table.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Schema/Type.h"
#include "Db/Tables/TypeTable.h"
#include "Diag/Db/Catalogue.h"
#include "Diag/Db/Database.h"
#include "Diag/Db/EntityRecord.h"
#include "ImportVelkDb/StoredName.h"
#include "ImportVelkDb/StoredRows.h"
#include "ImportVelkDb/SubsystemRecordId.h"
#include "ImportVelkDb/SubsystemItemName.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "Xtl/Format.h"

#include <cstddef>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ImportVelkDb {
namespace {

// Base types of the record fields.
constexpr std::int32_t uint8TypeId = ::Db::BuiltinTypeId::Uint8;
constexpr std::int32_t uint16TypeId = ::Db::BuiltinTypeId::Uint16;
constexpr std::int32_t uint64TypeId = ::Db::BuiltinTypeId::Uint64;

// The id class of the user range of a table's counter.
constexpr std::int32_t userIdClass = 3;

// The tblLogs rows the record structs are the types of.
constexpr std::int32_t eventLogId = 8187;
constexpr std::int32_t requestLogId = 8170;
constexpr std::int32_t responseLogId = 8176;

// The request and response whose member is the subsystem dispatch.
constexpr std::int32_t subsystemDispatchId = 75;

// The length-source bits of a field, and a type's length unit bits.
constexpr std::uint32_t lengthSourceMask = ::Db::FIELD_LENGTH_FIELD | ::Db::FIELD_LENGTH_FORMULA |
                                           ::Db::FIELD_LENGTH_INFERRED | ::Db::FIELD_LENGTH_PADDING;
constexpr std::uint32_t lengthUnitMask = ::Db::TYPE_LENGTH_UNIT_BYTES | ::Db::TYPE_LENGTH_UNIT_CHARS;
// Pins both masks to their numbers, so that a changed flag constant stops the build instead of
// silently altering which bits the setFlags calls below touch.
static_assert(lengthSourceMask == 0x1E00 && lengthUnitMask == 0x180);

using Diag::Db::entityRecordBits;

const ::Db::NameText eventName("Event");
const ::Db::NameText eventRecordName("EventRecord");
const ::Db::NameText eventPayloadName("EventPayload");
// Every subsystem's payload union carries this same name, so a search by name could not tell them
// apart; addSubsystemStruct therefore makes a new one each time.
const ::Db::NameText payloadName("payload");
const ::Db::NameText commandName("cmd");
const ::Db::NameText idName("id");

// The text of a stored name, as UTF-8 bytes.
std::string_view textOf(const ::Db::NameText& name)
{
    // The view borrows the name's bytes: it must not outlive the name, and its length is given
    // explicitly, so no terminating zero is relied on.
    return std::string_view(name.data(), name.length());
}

// Writes tblLogs row logId whole: named name, of type typeId, in the known
// log items. False when the table has no such row.
bool writeLogRow(const Rc::Pointer<::Db::Table>& logs, std::int32_t logId, const ::Db::NameText& name,
                 std::int32_t typeId)
{
    // The braces initialise the whole record, so a field not set below does not go into the table
    // with stray memory in it.
    Diag::Db::EntityRecord record{};
    record.id = logId;
    record.name = name;
    record.typeId = typeId;
    record.categoryId = Diag::Db::knownLogItemsCategoryId;
    record.flags = 0;
    record.descId = ::Db::noId;
    // A null table counts as a missing row. Callers take false as a reason to warn, not to stop
    // building the struct.
    return logs && logs->updateRecord(&record, entityRecordBits);
}

// Tells that the log item which would name a record struct is missing, so
// that the struct is built but no log item is of its type.
void warnOfUnlinkedStruct(std::int32_t logId, const ::Db::NameText& name, const char* function)
{
    // The id is shown in both bases: the event row reads 0x1FFB (8187).
    Lang::String detail = Xtl::format("Log item 0x%X (%d) is not among the legacy log items: no log item is of the type \"",
                                      static_cast<std::uint32_t>(logId), logId);
    detail.append(textOf(name)).append("\"");
    App::MessagePublisher::instance().publish(App::Message::Warning, LANG_HERE(function), "Record struct not linked",
                                              detail);
}

// A new type of database of that class, name and id.
Rc::Pointer<::Db::Type> newType(const Rc::Pointer<::Db::Database>& database, std::int32_t typeClass,
                                const ::Db::NameText& name, std::int32_t id = ::Db::noId)
{
    const Rc::Pointer<::Db::Type> type = Rc::Heap<::Db::Type>::create(database);
    type->setKind(typeClass);
    type->setName(name);
    // Only the event, its record and the two packets pass an id; the unions and subsystem structs
    // are left without an explicit one here.
    if (id != ::Db::noId)
        type->setId(id);
    return type;
}

// member, chosen by condition.
Rc::Pointer<::Db::Field> chosenBy(const Rc::Pointer<::Db::Field>& member, std::int32_t condition)
{
    // The condition is the selector value under which the member applies: a row with id 5 becomes
    // the member chosen when the selector field reads 5. The same field is handed back so that the
    // call can stand inside another.
    member->setCondition(condition);
    return member;
}

// A union member chosen by condition.
void addMember(::Db::Type& unionType, const Rc::Pointer<::Db::Field>& member, std::int32_t condition)
{
    // Adds straight away, which suits the dispatch union with its one member per subsystem; unions
    // with one member per row collect a MemberList first.
    unionType.addField(chosenBy(member, condition));
}

// The members of a union over a table, added at once: one layout for the
// whole table, not one per row.
using MemberList = std::vector<Rc::Pointer<::Db::Field>>;

// Adds to owner a field named name of type unionType, chosen by selector.
void addUnionField(::Db::Type& owner, const ::Db::NameText& name, const Rc::Pointer<::Db::Type>& unionType,
                   const Rc::Pointer<::Db::Field>& selector)
{
    const Rc::Pointer<::Db::Field> field = ::Db::Field::create(name, unionType);
    // In each use the selector is already a field of owner and stands before the union, so its
    // value is known by the time a member has to be chosen.
    field->setDescriminatorField(selector);
    owner.addField(field);
}

} // namespace

// Searches in two steps, because a name alone does not settle the class: a packet struct and its
// union are both called "Diagnostic Request", and findByName may return the struct. In that case
// the walk over the stored rows looks for a type that matches in name and is a union. Null means
// there is no such union, or no database or type table to search.
Rc::Pointer<::Db::Type> ImportVelb::findUnionByName(const ::Db::NameText& name)
{
    const Rc::Pointer<::Db::TypeTable> types = m_pDiagDb ? m_pDiagDb->getTypeTable() : nullptr;
    if (!types)
        return nullptr;
    if (Rc::Pointer<::Db::Type> found = types->findByName(name); found && found->getKind() == ::Db::TYPE_CLASS_UNION)
        return found;
    const ::Db::TypeTable::Walk last = types->end();
    for (::Db::TypeTable::Walk at = types->begin(); !(at == last); ++at) {
        const unsigned char* row = at.getReadOnly();
        // A shorter entry is passed over, since copying a full TypeRecord from it would read past
        // its end.
        if (at.getListIterator().getEntryLength() < sizeof(::Db::TypeRecord))
            continue;
        ::Db::TypeRecord record;
        // Copied out instead of read through a cast pointer, because the raw row bytes need not be
        // aligned for a TypeRecord.
        std::memcpy(&record, row, sizeof record);
        if (record.typeClass != ::Db::TYPE_CLASS_UNION || record.name.compare(name) != 0)
            continue;
        // A cached object of the id may have been changed in memory.
        if (Rc::Pointer<::Db::Type> found = types->getType(record.id);
            found && found->getKind() == ::Db::TYPE_CLASS_UNION && found->getName().compare(name) == 0)
            return found;
    }
    return nullptr;
}

// A union that is found comes back with the members it has; a new one is empty and not yet stored.
// Either way the caller adds members and commits.
Rc::Pointer<::Db::Type> ImportVelb::unionNamed(const ::Db::NameText& name)
{
    if (Rc::Pointer<::Db::Type> found = findUnionByName(name))
        return found;
    return newType(Rc::Pointer<::Db::Database>(m_pDiagDb), ::Db::TYPE_CLASS_UNION, name);
}

// The types that table rows refer to must be in the type table before this runs, because the
// unions leave out rows whose type cannot be found. The order of the calls matters for the ids:
// each asks for the next user id in turn. The results can be dropped here, as each call publishes
// its own failure.
void ImportVelb::createRecordStructs()
{
    createEventStruct();
    createDiagReqRspStruct(m_pDiagDb->getResponsesTable(), responseLogId);
    createDiagReqRspStruct(m_pDiagDb->getRequestsTable(), requestLogId);
}

// Returns null if either the Event struct or its record struct fails to commit. A missing log row
// alone only brings a warning, and the struct is still built and returned.
Rc::Pointer<::Db::Type> ImportVelb::createEventStruct()
{
    std::cout << "ImportVelb(1134) : ImportVelkDb::ImportVelb::createEventStruct\n" << std::flush;
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);

    // The id is drawn before the type exists because the log row has to name it; the struct
    // created below then takes the same id.
    const std::int32_t typeId = m_pDiagDb->getTypeTable()->nextId(userIdClass);
    if (!writeLogRow(m_pDiagDb->getLogsTable(), eventLogId, eventName, typeId)) {
        std::cerr << "m_pDiagDb->getLogsTable()->updateRecord(&entity, "
                     "(Lang::BITS_PER_BYTE*(static_cast<Lang::Platform::Size>(sizeof(entity)))))"
                  << " failed.\n"
                  << "ImportVelb(1144) : ImportVelkDb::ImportVelb::createEventStruct\n";
        warnOfUnlinkedStruct(eventLogId, eventName, "ImportVelkDb::ImportVelb::createEventStruct");
    }

    const Rc::Pointer<::Db::Type> event = newType(database, ::Db::TYPE_CLASS_STRUCT, eventName, typeId);
    event->addField(::Db::Field::create(::Db::NameText("length"), uint16TypeId));

    const BuiltType record = createEventRecordStruct();
    const Rc::Pointer<::Db::Field> recordField = Rc::Heap<::Db::Field>::create(database);
    recordField->editRecord().name = ::Db::NameText("record");
    recordField->setType(record.type);
    event->addField(recordField);

    // Compiled once the length field is in event, so that the name in the formula has a field to
    // refer to. The two added bytes are the length field itself: a length of 10 makes an Event of
    // 12 bytes.
    event->setLengthFormula(::Db::Formula::compile(".length + 2", event, nullptr));
    // The mask covers both unit bits, so a character unit cannot stay set beside bytes.
    event->setFlags(::Db::TYPE_LENGTH_UNIT_BYTES, 0, lengthUnitMask, 0);

    // The event is committed even if its record was not, but it counts as created only when both
    // were.
    const bool committed = event->commit();
    if (committed && record.committed)
        return event;
    App::MessagePublisher::instance().publish(App::Message::Warning,
                                              "ImportVelb(1183) : ImportVelkDb::ImportVelb::createEventStruct",
                                              "Create Event Type failed", "Could not create Event Struct");
    return nullptr;
}

// The order of the addField calls is the layout of the record: the bit fields, then the optional
// time and length fields, then the payload. The type is returned even when its commit failed, so
// that the event can still be built around it; the caller has to check the flag.
ImportVelb::BuiltType ImportVelb::createEventRecordStruct()
{
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    const Rc::Pointer<::Db::Type> record = newType(database, ::Db::TYPE_CLASS_STRUCT, eventRecordName,
                                                   m_pDiagDb->getTypeTable()->nextId(userIdClass));

    // The record's first 16 bits.
    struct BitField {
        ::Db::NameText name; // the field's name
        std::int32_t bits;   // its length
    };
    // The widths add up to one uint16: 12 + 1 + 2 + 1 = 16. Changing one shifts the fields behind
    // it. With 12 bits the id runs from 0 to 4095, which is the range of row ids that can select a
    // payload.
    const BitField bitFields[] = {
        {idName, 12}, {::Db::NameText("reserved"), 1}, {::Db::NameText("payloadLengthFlag"), 2},
        {::Db::NameText("timeLengthFlag"), 1}};
    Rc::Pointer<::Db::Field> idField;
    for (const BitField& bitField : bitFields) {
        const Rc::Pointer<::Db::Field> field = Rc::Heap<::Db::Field>::create(database);
        field->editRecord().name = bitField.name;
        field->setTypeId(uint16TypeId);
        // Clears all the length-source bits and sets none, so that the explicit bit length given
        // next is the one that counts.
        field->setFlags(0, 0, lengthSourceMask, 0);
        field->editRecord().length = bitField.bits;
        record->addField(field);
        // Keeps the first field as the selector of the payload union, so the id entry must stay
        // first in bitFields.
        if (!idField)
            idField = field;
    }

    // Fields present once when their flag says so.
    struct CountedField {
        ::Db::NameText name;  // the field's name
        std::int32_t typeId;  // its base type
        const char* present;  // the count formula's text
    };
    // A comparison gives 1 or 0, and that is the field's element count. With timeLengthFlag 0,
    // fullTime occurs once and shortTime not at all, taking 8 bytes; with 1 it is the other way
    // round, taking 2. payloadLength is there only when its flag is 3, and left out for 0, 1 and
    // 2.
    const CountedField countedFields[] = {
        {::Db::NameText("fullTime"), uint64TypeId, ".timeLengthFlag == 0"},
        {::Db::NameText("shortTime"), uint16TypeId, ".timeLengthFlag == 1"},
        {::Db::NameText("payloadLength"), uint8TypeId, ".payloadLengthFlag == 3"}};
    for (const CountedField& counted : countedFields) {
        const Rc::Pointer<::Db::Field> field = Rc::Heap<::Db::Field>::create(database);
        // Compiled against record after the bit fields were added, since the formulas name them.
        const Rc::Pointer<::Db::Formula> count = ::Db::Formula::compile(counted.present, record, nullptr);
        field->editRecord().name = counted.name;
        field->setTypeId(counted.typeId);
        field->setCountFormula(count);
        record->addField(field);
    }

    const Rc::Pointer<::Db::Type> payload = createTableUnion(m_pDiagDb->getEventsTable(), eventPayloadName);
    // The payload comes last in the record but is chosen by its first field: id 5 selects the
    // member made from event row 5.
    addUnionField(*record, ::Db::NameText("eventPayload"), payload, idField);

    const bool committed = record->commit();
    return {record, committed};
}

// A union already stored under the name is returned as it stands, without going through the
// table's rows again. Otherwise a new one gets a member for each row with a usable type. Nothing
// is committed here.
Rc::Pointer<::Db::Type> ImportVelb::createTableUnion(const Rc::Pointer<::Db::Table>& table,
                                                     const ::Db::NameText& name)
{
    if (Rc::Pointer<::Db::Type> found = findUnionByName(name))
        return found;
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    const Rc::Pointer<::Db::TypeTable> types = m_pDiagDb->getTypeTable();
    const Rc::Pointer<::Db::Type> unionType = newType(database, ::Db::TYPE_CLASS_UNION, name);
    MemberList members;
    for (const Diag::Db::EntityRecord& row : storedRows(table)) {
        // A row may have no type id, or one that the type table does not know. Either would give a
        // member without a type, so the row is left out and the others still go in.
        if (row.typeId == ::Db::noId || !types->getType(row.typeId))
            continue;
        members.push_back(chosenBy(::Db::Field::create(row.name, row.typeId, database), row.id));
    }
    unionType->addFields(members);
    return unionType;
}

// logId alone decides the names: responseLogId gives the response ones, any other value the
// request ones. The caller must pass the table that belongs to it, as the pair is not checked.
// Returns null if the packet, its union or the subsystem dispatch could not be committed.
Rc::Pointer<::Db::Type> ImportVelb::createDiagReqRspStruct(const Rc::Pointer<::Db::Table>& table, std::int32_t logId)
{
    std::cout << "ImportVelb(771) : ImportVelkDb::ImportVelb::createDiagReqRspStruct\n" << std::flush;
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    const Rc::Pointer<::Db::TypeTable> types = m_pDiagDb->getTypeTable();
    const ::Db::NameText name(logId == responseLogId ? ::Db::NameText("Diagnostic Response")
                                                     : ::Db::NameText("Diagnostic Request"));

    const std::int32_t typeId = types->nextId(userIdClass);
    // A missing row leaves the struct unnamed by any log item, nothing more.
    if (!writeLogRow(m_pDiagDb->getLogsTable(), logId, name, typeId))
        warnOfUnlinkedStruct(logId, name, "ImportVelkDb::ImportVelb::createDiagReqRspStruct");

    const Rc::Pointer<::Db::Type> packet = newType(database, ::Db::TYPE_CLASS_STRUCT, name, typeId);
    // One byte, so commands run from 0 to 255; a packet whose cmd is 75 is resolved through the
    // subsystem dispatch.
    const Rc::Pointer<::Db::Field> command = ::Db::Field::create(commandName, uint8TypeId);
    packet->addField(command);

    // The union shares its name with the packet struct; unionNamed accepts only unions, so it
    // cannot hand back a struct of that name.
    const Rc::Pointer<::Db::Type> unionType = unionNamed(name);
    bool whole = true;
    MemberList members;
    for (const Diag::Db::EntityRecord& row : storedRows(table)) {
        Rc::Pointer<::Db::Type> memberType;
        // The dispatch type is built here whatever type id the row holds, even none. If the table
        // has no row 75, no dispatch is built.
        if (row.id == subsystemDispatchId) {
            const BuiltType dispatch = createSubsystemReqRspStruct(logId);
            memberType = dispatch.type;
            whole = whole && dispatch.committed;
        } else if (row.typeId != ::Db::noId) {
            memberType = types->getType(row.typeId);
        }
        // Rows without a type id and rows whose type was not found both arrive here with a null
        // type and get no member.
        if (!memberType)
            continue;
        members.push_back(chosenBy(::Db::Field::create(row.name, memberType), row.id));
    }
    unionType->addFields(members);
    // Every member is written, also those of a union found stored.
    unionType->invalidate();
    // The commit stands left of && so that it runs even when whole is already false; the other way
    // round, a failed dispatch would keep the union from being written. The packet's commit below
    // is ordered the same way.
    whole = unionType->commit() && whole;

    addUnionField(*packet, name, unionType, command);
    whole = packet->commit() && whole;
    if (whole)
        return packet;
    App::MessagePublisher::instance().publish(
        App::Message::Warning, "ImportVelb(867) : ImportVelkDb::ImportVelb::createDiagReqRspStruct",
        "Create Diag Req/Rsp Struct failed", "Could not commit " + std::string(textOf(name)));
    return nullptr;
}

// Builds a choice in two levels: the id field picks a subsystem's struct, and the cmd field inside
// that struct picks the payload. The flag returned with dispatch tells only whether the inner
// union was committed; dispatch itself is not committed here but goes to the caller as a member
// type.
ImportVelb::BuiltType ImportVelb::createSubsystemReqRspStruct(std::int32_t logId)
{
    const bool response = logId == responseLogId;
    const ::Db::NameText name(response ? ::Db::NameText("Subsystem Response") : ::Db::NameText("Subsystem Request"));
    const Rc::Pointer<::Db::Table> table =
        response ? m_pDiagDb->getSubsystemResponsesTable() : m_pDiagDb->getSubsystemRequestsTable();
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    const Rc::Pointer<::Db::TypeTable> types = m_pDiagDb->getTypeTable();

    const Rc::Pointer<::Db::Type> dispatch = newType(database, ::Db::TYPE_CLASS_STRUCT, name);
    const Rc::Pointer<::Db::Type> unionType = newType(database, ::Db::TYPE_CLASS_UNION, name);
    // A union takes one member per condition: a subsystem met again, after
    // rows of another, joins the struct it was given first.
    struct Payload {
        Rc::Pointer<::Db::Type> type; // the subsystem's "payload" union
        MemberList members;           // its members, added after the last row
    };
    // Ordered by subsystem id, so the payloads are filled in ascending order, while the members of
    // the dispatch union keep the order in which the subsystems were first met.
    std::map<std::uint32_t, Payload> payloads;
    for (const Diag::Db::EntityRecord& row : storedRows(table)) {
        // One row id holds both selectors: the subsystem part chooses the struct, the command part
        // the member in its payload.
        const auto [subsystemId, commandCode] = splitSubsystemRecordId(row.id);
        // The struct of the aliased subsystem answers for the alias.
        if (subsystemId == aliasId)
            continue;
        // The row name holds a subsystem part and a command part. The subsystem part of the first
        // usable row names the struct; later rows of that subsystem contribute only their command
        // part.
        const SubsystemItemName parts = splitSubsystemItemName(textOf(row.name));
        // Tested before a map entry is made, so a subsystem none of whose rows has a usable type
        // gets no struct.
        if (row.typeId == ::Db::noId || !types->getType(row.typeId))
            continue;

        // Rows of subsystems 4, 9 and 4 again make two structs, and the third row's command joins
        // the payload of the first.
        auto known = payloads.find(subsystemId);
        if (known == payloads.end())
            known = payloads.emplace(subsystemId, Payload{addSubsystemStruct(*unionType, parts.subsystem, subsystemId), {}})
                        .first;
        known->second.members.push_back(chosenBy(
            ::Db::Field::create(storedNameUtf8(parts.command), row.typeId, database), static_cast<std::int32_t>(commandCode)));
    }
    // payload.type is the union that addSubsystemStruct has already hung in the subsystem's
    // struct; its members have to be in before the dispatch union is committed below.
    for (const auto& [subsystemId, payload] : payloads)
        payload.type->addFields(payload.members);

    // The selector's type is the subsystems enumeration, to which importCategories adds its values
    // from the legacy subsystem request categories.
    const Rc::Pointer<::Db::Field> subsystemField = ::Db::Field::create(idName, Diag::Db::subsystemsTypeId);
    dispatch->addField(subsystemField);
    const bool committed = unionType->commit();
    addUnionField(*dispatch, name, unionType, subsystemField);
    return {dispatch, committed};
}

// Returns the payload union still empty, for the caller to fill once it has seen all rows. A
// subsystem part "Foo" gives a struct named "Foo Subsystem", while its payload field and its
// member in dispatch are both named "Foo".
Rc::Pointer<::Db::Type> ImportVelb::addSubsystemStruct(::Db::Type& dispatch, std::string_view subsystemPart,
                                                       std::uint32_t subsystemId)
{
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    const ::Db::NameText subsystemName = storedNameUtf8(subsystemPart);
    const Rc::Pointer<::Db::Type> subsystem =
        newType(database, ::Db::TYPE_CLASS_STRUCT, storedNameUtf8(std::string(subsystemPart) + " Subsystem"));
    const Rc::Pointer<::Db::Type> payload = newType(database, ::Db::TYPE_CLASS_UNION, payloadName);
    // Two bytes wide, unlike the one-byte cmd at the head of the packet, though both carry the
    // same name.
    const Rc::Pointer<::Db::Field> command = ::Db::Field::create(commandName, uint16TypeId);
    subsystem->addField(command);
    addUnionField(*subsystem, subsystemName, payload, command);
    addMember(dispatch, ::Db::Field::create(subsystemName, subsystem), static_cast<std::int32_t>(subsystemId));
    // The aliased subsystem's struct is entered a second time under the alias's id, so both ids
    // lead to the same struct. This is what lets createSubsystemReqRspStruct skip the alias's own
    // rows; without it a packet with that id would match no member.
    if (subsystemId == aliasedId)
        addMember(dispatch, ::Db::Field::create(subsystemName, subsystem), static_cast<std::int32_t>(aliasId));
    return payload;
}

} // namespace ImportVelkDb
