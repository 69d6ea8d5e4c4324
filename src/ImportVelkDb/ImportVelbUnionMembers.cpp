// The union members of single items: a newly imported request, response,
// event or subsystem item joins the union that decodes its table.

#include "ImportVelkDb/ImportVelb.h"

#include "Db/Schema/Field.h"
#include "Db/Storage/Ids.h"
#include "Db/View/Record.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Table.h"
#include "Db/Schema/Type.h"
#include "Db/Tables/TypeTable.h"
#include "Diag/Db/Database.h"
#include "Diag/Db/EntityRecord.h"
#include "ImportVelkDb/StoredName.h"
#include "ImportVelkDb/StoredRows.h"
#include "ImportVelkDb/SubsystemRecordId.h"
#include "ImportVelkDb/SubsystemItemName.h"

#include <optional>
#include <string_view>

namespace ImportVelkDb {
namespace {

// The member of union under condition, not its default member; null when
// there is none.
Rc::Pointer<::Db::Field> memberUnder(::Db::Type& unionType, std::int32_t condition)
{
    const Rc::Pointer<::Db::Field> member = unionType.getUnionMember(condition);
    // A lookup of 9 may be answered by a default member that carries condition 6, so the member's
    // own condition is compared before it counts as found.
    return member && member->getCondition() == condition ? member : nullptr;
}

} // namespace

// Finds the table row by its type id and uses the row's id as the case value. A row with id 5
// gives a member chosen for 5. A missing row or type gives false.
bool ImportVelb::addTableUnionMember(const Rc::Pointer<::Db::Table>& table, const StoredNameText& unionName,
                                     std::int32_t typeId)
{
    const std::optional<Diag::Db::EntityRecord> row =
        findStoredRow(table, [typeId](const Diag::Db::EntityRecord& record) { return record.typeId == typeId; });
    if (!row)
        return false;
    const Rc::Pointer<::Db::Type> unionType = unionNamed(unionName);
    if (!m_pDiagDb->getTypeTable()->getType(row->typeId))
        return false;
    // Importing the same item twice succeeds without adding a second member. A case value already
    // held by another type is refused, not overwritten.
    if (const Rc::Pointer<::Db::Field> present = memberUnder(*unionType, row->id))
        return present->getTypeId() == row->typeId;

    const Rc::Pointer<::Db::Field> member =
        ::Db::Field::create(row->name, row->typeId, Rc::Pointer<::Db::Database>(m_pDiagDb));
    member->setCondition(row->id);
    unionType->addField(member);
    return unionType->commit();
}

// Matches the row by the type's name, then puts the member into the payload union of its
// subsystem, creating the subsystem's struct in the dispatch union if there is none.
bool ImportVelb::addSubsystemReqRspMember(const StoredNameText& dispatchName, const Rc::Pointer<::Db::Table>& table,
                                          const Rc::Pointer<::Db::Type>& type)
{
    const ::Db::NameText& typeName = type->getName();
    const std::optional<Diag::Db::EntityRecord> row =
        findStoredRow(table, [&typeName](const Diag::Db::EntityRecord& record) { return record.name.compare(typeName) == 0; });
    if (!row || row->typeId == ::Db::noId)
        return false;
    // The row id carries two selectors: the subsystem picks the struct in the dispatch union, the
    // command picks the member in that struct's payload union.
    const auto [subsystemId, command] = splitSubsystemRecordId(row->id);
    const auto commandCode = static_cast<std::int32_t>(command);
    // The struct of the aliased subsystem decodes the alias's packets.
    if (subsystemId == aliasId)
        return true;

    const SubsystemItemName parts = splitSubsystemItemName(std::string_view(typeName.data(), typeName.length()));
    // Only the command part of the type name becomes the member's name, since the enclosing struct
    // already stands for the subsystem.
    const Rc::Pointer<::Db::Field> member =
        ::Db::Field::create(storedNameUtf8(parts.command), row->typeId, Rc::Pointer<::Db::Database>(m_pDiagDb));
    member->setCondition(commandCode);

    const Rc::Pointer<::Db::Type> dispatch = unionNamed(dispatchName);
    // The subsystem's struct: by its name, else by its id, as a dispatch
    // member named after another item of the subsystem holds it.
    Rc::Pointer<::Db::Field> subsystem = dispatch->findFieldByName(storedNameUtf8(parts.subsystem));
    if (!subsystem || !subsystem->getType())
        subsystem = memberUnder(*dispatch, static_cast<std::int32_t>(subsystemId));
    if (subsystem && subsystem->getType()) {
        // The payload union must be the struct's second field, at index 1. Any other layout is
        // refused before anything is added to it.
        const Rc::Pointer<::Db::Field> payloadField = subsystem->getType()->getFieldAt(1);
        const Rc::Pointer<::Db::Type> payload = payloadField ? payloadField->getType() : nullptr;
        if (!payload || payload->getKind() != ::Db::TYPE_CLASS_UNION)
            return false;
        if (const Rc::Pointer<::Db::Field> present = memberUnder(*payload, commandCode))
            return present->getTypeId() == row->typeId;
        // With the struct already in place only its payload union changes, so that union is
        // committed and not the dispatch union.
        payload->addField(member);
        return payload->commit();
    }

    // A new struct changes the dispatch union itself, so the commit goes there, after the member
    // has been added.
    addSubsystemStruct(*dispatch, parts.subsystem, subsystemId)->addField(member);
    return dispatch->commit();
}

} // namespace ImportVelkDb
