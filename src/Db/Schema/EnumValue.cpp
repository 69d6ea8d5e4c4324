/*
 * Keeps an enum value row in memory and ties it to its type in two ways, by a direct pointer and
 * by the parentId in the row. getType prefers the pointer and otherwise looks parentId up in the
 * type table. commit hands the row to commitRow together with ensureId, which gives a value
 * without id one from the range of its type's category.
 */
#include "Db/Schema/EnumValue.h"
#include "Db/Schema/RowCommit.h"

#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/EnumValueTable.h"
#include "Db/Tables/TypeTable.h"
#include "Rc/Heap.h"

namespace Db {

EnumValue::EnumValue(const Rc::Pointer<Database>& database)
    : m_database(database.get()),
      m_record{.id = noId, .parentId = noId, .name = {}, .value = 0, .descId = noId, .flags = 0}
{
}

EnumValue::EnumValue(const EnumValueRecord& record, const Rc::Pointer<Database>& database)
    : m_database(database.get()), m_record(record)
{
}

EnumValue::~EnumValue() = default;

Rc::Pointer<EnumValue> EnumValue::create(std::int64_t value, const NameText& name,
                                         const Rc::Pointer<Database>& database)
{
    Rc::Pointer<EnumValue> created = Rc::Heap<EnumValue>::create(database);
    created->m_record.value = value;
    created->m_record.name = name;
    return created;
}

// A null type clears only the pointer: parentId stays, so getType can still find the type through
// the table.
void EnumValue::setType(Type* type) noexcept
{
    m_type = type;
    if (type != nullptr)
        m_record.parentId = type->getId();
}

Rc::Pointer<Type> EnumValue::getType() const
{
    if (m_type != nullptr)
        return m_type;
    if (m_database == nullptr || m_record.parentId == noId)
        return nullptr;
    const Rc::Pointer<TypeTable> types = m_database->getTypeTable();
    return types ? types->getType(m_record.parentId) : nullptr;
}

// A pointer to another type is left alone, so a value already moved to a new type keeps it when
// the old one lets go.
void EnumValue::detachFrom(const Type* type) noexcept
{
    if (m_type == type)
        m_type = nullptr;
}

bool EnumValue::ensureId()
{
    if (m_database == nullptr)
        return false;
    if (m_record.id != noId)
        return true;
    // The category of the owner selects the range, so a value needs its type before it takes an
    // id. A value that has an id returned above without looking the type up.
    const Rc::Pointer<Type> owner(getType());
    const std::int32_t category = owner->getRecord().categoryId;
    m_record.id = m_database->getEnumValueTable()->nextId(category);
    return true;
}

bool EnumValue::commit()
{
    if (m_database == nullptr)
        return false;
    // The new-row flag is worked out before commitRow starts, so it stays true even after ensureId
    // has given the row its id.
    return commitRow(*m_database->getEnumValueTable(), m_record, m_record.id == noId, [this] { return ensureId(); });
}

} // namespace Db
