// What a type holds only by id, loaded from the system tables on first use.

#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/EnumValueTable.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/FormulaTable.h"
#include "Db/Tables/TypeTable.h"
#include "Lang/Exception.h"
#include "Lang/OutOfRangeException.h"
#include "Lang/Throw.h"
#include "Variant/Atom.h"

#include <cstdint>

namespace Db {

namespace {

// Positions from here on are refused: a list that long is no stored type,
// and 0xFFFFFFFF would wrap the list's size.
constexpr std::uint32_t positionLimit = 65536;

} // namespace

// Fills m_fieldList at most once: a list that exists counts as loaded, and later calls return true
// without reading the table. False for a type that is no aggregate, or when neither a list nor a
// database is there.
bool Type::loadFieldList()
{
    if (!isAggregate())
        return false;
    // getFieldList already holds this mutex when it calls here, so the mutex must let its owner
    // lock it again.
    const auto guard = m_mutex.scopedLock();
    if (m_fieldList.get() != nullptr)
        return true;
    if (m_database == nullptr)
        return false;
    const Rc::Pointer<FieldTable> fields = m_database->getFieldTable();
    if (!fields)
        LANG_THROW("Db::Type::loadFieldList", Lang::Exception("FieldTable is NULL"));
    m_fieldList = Mem::SharedPointer<FieldList>(new FieldList);
    // Rows are found by their parent's id, so a type without one has none to read; its empty list
    // counts as loaded.
    if (m_record.id == noId)
        return true;
    const Rc::Pointer<Database> database(m_database);
    for (const FieldRecord& record : fields->recordsWhere(Lang::Atom(m_record.id), FieldTable::parentIdField)) {
        // Checked before the row becomes a field: position 65535 passes, 65536 throws.
        if (record.position >= positionLimit)
            LANG_THROW("Db::Type::loadFieldList", Lang::OutOfRangeException("position", record.position));
        const Rc::Pointer<Field> field = Rc::Heap<Field>::create(record, database);
        field->setParentType(this);
        m_fieldList->insert(field);
        if (m_record.typeClass == TYPE_CLASS_UNION)
            insertCondition(field);
    }
    for (const Rc::Pointer<Field>& entry : m_fieldList->entries())
        if (!entry)
            return false;
    return true;
}

// Without a database an empty list is put in place first. loadFieldList then finds it and returns
// true, so the caller gets an empty list instead of null.
Mem::SharedPointer<FieldList> Type::getFieldList()
{
    if (!isAggregate())
        return {};
    const auto guard = m_mutex.scopedLock();
    if (m_fieldList.get() == nullptr && m_database == nullptr)
        m_fieldList = Mem::SharedPointer<FieldList>(new FieldList);
    if (!loadFieldList())
        return {};
    return m_fieldList;
}

// Loads once, as loadFieldList does, but appends the values in the order the table yields them,
// with no position to check.
bool Type::loadEnumValueList()
{
    if (!isEnumeration())
        return false;
    const auto guard = m_mutex.scopedLock();
    if (m_enumValues.get() != nullptr)
        return true;
    if (m_database == nullptr)
        return false;
    const Rc::Pointer<EnumValueTable> values = m_database->getEnumValueTable();
    if (!values)
        LANG_THROW("Db::Type::loadEnumValueList", Lang::Exception("EnumValueTable is NULL"));
    m_enumValues = Mem::SharedPointer<EnumValueList>(new EnumValueList);
    if (m_record.id == noId)
        return true;
    const Rc::Pointer<Database> database(m_database);
    for (const EnumValueRecord& record :
         values->recordsWhere(Lang::Atom(m_record.id), EnumValueTable::parentIdField)) {
        const Rc::Pointer<EnumValue> value = Rc::Heap<EnumValue>::create(record, database);
        value->setType(this);
        m_enumValues->append(value);
    }
    return true;
}

// Null means that the type is no enumeration; one without values gives an empty list.
Mem::SharedPointer<EnumValueList> Type::getEnumValueList()
{
    if (!isEnumeration())
        return {};
    const auto guard = m_mutex.scopedLock();
    if (m_enumValues.get() == nullptr && m_database == nullptr)
        m_enumValues = Mem::SharedPointer<EnumValueList>(new EnumValueList);
    if (!loadEnumValueList())
        return {};
    return m_enumValues;
}

// Caches nothing and asks the type table on each call. A missing table gives null here, where the
// list loaders throw.
Rc::Pointer<Type> Type::getParentType() const
{
    if (m_database == nullptr || m_record.parentTypeId == noId)
        return nullptr;
    const Rc::Pointer<TypeTable> types = m_database->getTypeTable();
    if (!types)
        return nullptr;
    return types->getType(m_record.parentTypeId);
}

// With TYPE_LENGTH_FORMULA set, the record's length holds a formula id. A formula once found is
// kept; a null result is looked up again on the next call.
Rc::Pointer<Formula> Type::getLengthFormula()
{
    if (!m_lengthFormula && (m_record.flags & TYPE_LENGTH_FORMULA) != 0 && m_database != nullptr) {
        const Rc::Pointer<FormulaTable> formulas = m_database->getFormulaTable();
        if (formulas)
            m_lengthFormula = formulas->getFormula(m_record.length);
    }
    return m_lengthFormula;
}

} // namespace Db
