// The union members of single items: a newly imported request, response,
// event or subsystem item joins the union that decodes its table.

#include "ImportVelkDb/ImportVelb.h"

#include "Db/Field.h"
#include "Db/Ids.h"
#include "Db/Record.h"
#include "Db/SystemEnumerations.h"
#include "Db/Table.h"
#include "Db/Type.h"
#include "Db/TypeTable.h"
#include "Diag/Db/Database.h"
#include "Diag/Db/EntityRecord.h"
#include "ImportVelkDb/StoredName.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"

#include <optional>
#include <string_view>

namespace ImportVelkDb {
namespace {

// The subsystem whose struct also decodes subsystem 62's packets.
constexpr std::uint32_t sharedSubsystem = 19;
constexpr std::uint32_t aliasSubsystem = 62;

// The first row of table in storage order that match accepts.
template <class Match>
std::optional<Diag::Db::EntityRecord> findRow(const Rc::Pointer<::Db::Table>& table, Match match)
{
    if (!table)
        return std::nullopt;
    const ::Db::Table::RecordWalk last = table->end();
    for (::Db::Table::RecordWalk at = table->begin(); !(at == last); ++at) {
        const unsigned char* bytes = at.getReadOnly();
        const auto row = Lang::buffer_load<Diag::Db::EntityRecord>(bytes, at.getListIterator().getEntryLength());
        if (match(row))
            return row;
    }
    return std::nullopt;
}

// The member of union under condition, not its default member; null when
// there is none.
Rc::Pointer<::Db::Field> memberUnder(::Db::Type& unionType, std::int32_t condition)
{
    const Rc::Pointer<::Db::Field> member = unionType.getUnionMember(condition);
    return member && member->getCondition() == condition ? member : nullptr;
}

// A name split at its first "/": the subsystem part and the command part;
// a name without "/" is both.
struct SplitName {
    StoredNameText subsystem; // before the "/"
    StoredNameText command;   // after it
};

SplitName splitName(const ::Db::NameText& name)
{
    const std::string_view text(name.data(), name.length());
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return {name, name};
    return {storedNameUtf8(text.substr(0, slash)), storedNameUtf8(text.substr(slash + 1))};
}

constexpr std::int32_t uint16TypeId = 6; // the command word of a subsystem

} // namespace

Rc::Pointer<::Db::Type> ImportVelb::createSubsystemStruct(const StoredNameText& subsystemPart)
{
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    const std::string_view part(subsystemPart.data(), subsystemPart.length());
    const Rc::Pointer<::Db::Type> subsystem = Rc::Heap<::Db::Type>::create(database);
    subsystem->setKind(::Db::TYPE_CLASS_STRUCT);
    subsystem->setName(storedNameUtf8(std::string(part) + " Subsystem"));
    const Rc::Pointer<::Db::Field> command = ::Db::Field::create(storedNameUtf8("cmd"), uint16TypeId);
    subsystem->addField(command);

    const Rc::Pointer<::Db::Type> payload = Rc::Heap<::Db::Type>::create(database);
    payload->setKind(::Db::TYPE_CLASS_UNION);
    payload->setName(storedNameUtf8("payload"));
    const Rc::Pointer<::Db::Field> payloadField = ::Db::Field::create(subsystemPart, payload);
    payloadField->setDescriminatorField(command);
    subsystem->addField(payloadField);
    return subsystem;
}

void ImportVelb::addSubsystemDispatchMembers(::Db::Type& dispatch, const StoredNameText& subsystemPart,
                                             const Rc::Pointer<::Db::Type>& subsystem, std::uint32_t subsystemId)
{
    const auto addMember = [&](std::uint32_t condition) {
        const Rc::Pointer<::Db::Field> member = ::Db::Field::create(subsystemPart, subsystem);
        member->setCondition(static_cast<std::int32_t>(condition));
        dispatch.addField(member);
    };
    addMember(subsystemId);
    if (subsystemId == sharedSubsystem)
        addMember(aliasSubsystem);
}

Rc::Pointer<::Db::Type> ImportVelb::findUnionByName(const StoredNameText& name)
{
    const Rc::Pointer<::Db::TypeTable> types = m_pDiagDb->getTypeTable();
    if (const Rc::Pointer<::Db::Type> found = types->findByName(name); found && found->getKind() == ::Db::TYPE_CLASS_UNION)
        return found;
    const ::Db::TypeTable::Walk last = types->end();
    for (::Db::TypeTable::Walk at = types->begin(); !(at == last); ++at) {
        const ::Db::TypeRecord& record = at->getRecord();
        if (record.typeClass == ::Db::TYPE_CLASS_UNION && record.name.compare(name) == 0)
            return types->getType(record.id);
    }
    return nullptr;
}

Rc::Pointer<::Db::Type> ImportVelb::unionNamed(const StoredNameText& name)
{
    if (Rc::Pointer<::Db::Type> found = findUnionByName(name))
        return found;
    const Rc::Pointer<::Db::Type> created = Rc::Heap<::Db::Type>::create(Rc::Pointer<::Db::Database>(m_pDiagDb));
    created->setKind(::Db::TYPE_CLASS_UNION);
    created->setName(name);
    return created;
}

bool ImportVelb::addTableUnionMember(const Rc::Pointer<::Db::Table>& table, const StoredNameText& unionName,
                                     std::int32_t typeId)
{
    const std::optional<Diag::Db::EntityRecord> row =
        findRow(table, [typeId](const Diag::Db::EntityRecord& record) { return record.typeId == typeId; });
    if (!row)
        return false;
    const Rc::Pointer<::Db::Type> unionType = unionNamed(unionName);
    if (!m_pDiagDb->getTypeTable()->getType(row->typeId))
        return false;
    if (const Rc::Pointer<::Db::Field> present = memberUnder(*unionType, row->id))
        return present->getTypeId() == row->typeId;

    const Rc::Pointer<::Db::Field> member =
        ::Db::Field::create(row->name, row->typeId, Rc::Pointer<::Db::Database>(m_pDiagDb));
    member->setCondition(row->id);
    unionType->addField(member);
    return unionType->commit();
}

bool ImportVelb::addSubsystemReqRspMember(const StoredNameText& dispatchName, const Rc::Pointer<::Db::Table>& table,
                                          const Rc::Pointer<::Db::Type>& type)
{
    const ::Db::NameText& typeName = type->getName();
    const std::optional<Diag::Db::EntityRecord> row =
        findRow(table, [&typeName](const Diag::Db::EntityRecord& record) { return record.name.compare(typeName) == 0; });
    if (!row || row->typeId == ::Db::noId)
        return false;
    const std::uint32_t recordId = static_cast<std::uint32_t>(row->id);
    const std::uint32_t subsystemId = recordId >> 16;
    const std::int32_t commandCode = static_cast<std::int32_t>(recordId & 0xFFFF);
    if (subsystemId == aliasSubsystem)
        return true;

    const SplitName parts = splitName(typeName);
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    const Rc::Pointer<::Db::Field> member = ::Db::Field::create(parts.command, row->typeId, database);
    member->setCondition(commandCode);

    const Rc::Pointer<::Db::Type> dispatch = unionNamed(dispatchName);
    // The subsystem's struct: by its name, else by its id, as a dispatch
    // member named after another item of the subsystem holds it.
    Rc::Pointer<::Db::Field> subsystem = dispatch->findFieldByName(parts.subsystem);
    if (!subsystem || !subsystem->getType())
        subsystem = memberUnder(*dispatch, static_cast<std::int32_t>(subsystemId));
    if (subsystem && subsystem->getType()) {
        const Rc::Pointer<::Db::Field> payloadField = subsystem->getType()->getFieldAt(1);
        const Rc::Pointer<::Db::Type> payload = payloadField ? payloadField->getType() : nullptr;
        if (!payload || payload->getKind() != ::Db::TYPE_CLASS_UNION)
            return false;
        if (const Rc::Pointer<::Db::Field> present = memberUnder(*payload, commandCode))
            return present->getTypeId() == row->typeId;
        payload->addField(member);
        return payload->commit();
    }

    const Rc::Pointer<::Db::Type> subsystemStruct = createSubsystemStruct(parts.subsystem);
    subsystemStruct->getFieldAt(1)->getType()->addField(member);
    addSubsystemDispatchMembers(*dispatch, parts.subsystem, subsystemStruct, subsystemId);
    return dispatch->commit();
}

} // namespace ImportVelkDb
