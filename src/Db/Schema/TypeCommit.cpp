// Writing a type with its descriptions, members, formulas and enum values.

#include "Db/Schema/CommitMark.h"
#include "Db/Schema/DescriptionReference.h"
#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/ShapeGeneration.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/TypeTable.h"

#include <cstdint>

namespace Db {

bool Type::commit()
{
    if (!m_modified)
        return true;
    CommitMark mark(m_modified);
    if (m_database == nullptr)
        return false;

    commitDescription(m_description, m_record.descId);
    commitDescription(m_printFormat, m_record.printFormatId);
    commitDescription(m_printArg, m_record.printArgId);

    const Rc::Pointer<TypeTable> types = m_database->getTypeTable();
    if (m_record.id == noId) {
        m_record.id = types->nextId(m_record.categoryId);
        // Containment compares ids.
        ShapeGeneration::advance();
    }
    // Before the members: a member that reaches this id through the table
    // finds this object, not a second one of the stored row.
    types->cacheType(Rc::Pointer<Type>(this));

    if (isAggregate()) {
        calculateLength();
        const Mem::SharedPointer<FieldList> list = getFieldList();
        if (list.get() == nullptr)
            return false;
        // A copy: a member's commit may reach this type's list again.
        const FieldList::Entries members = list->entries();
        std::uint32_t position = 0;
        for (const Rc::Pointer<Field>& field : members) {
            field->setDatabase(m_database);
            field->setParentType(this);
            field->setPosition(position++);
            if (!field->commit())
                return false;
        }
        if ((m_record.flags & TYPE_LENGTH_FIELD) != 0) {
            if (m_lengthField)
                m_record.length = m_lengthField->getId();
            if (m_record.length == noId)
                return false;
        }
    }

    if ((m_record.flags & TYPE_LENGTH_FORMULA) != 0 && m_lengthFormula) {
        if (!m_lengthFormula->commit())
            return false;
        m_record.length = m_lengthFormula->getId();
    }

    if (isEnumeration()) {
        const Mem::SharedPointer<EnumValueList> values = getEnumValueList();
        if (values.get() == nullptr)
            return false;
        const EnumValueList::Entries entries = values->entries();
        for (const Rc::Pointer<EnumValue>& value : entries) {
            value->setDatabase(m_database);
            value->setType(this);
            if (!value->commit())
                return false;
        }
    }

    mark.keepCleared();
    return types->storeRow(m_record);
}

} // namespace Db
