/*
 * Holds one schema type in memory: its row, its members or enumeration values and, for a union, a
 * map from condition to member. Edits of the row pass through markModified, which also makes kept
 * layouts and member places stale. Members enter through attachField, called by addField,
 * addFields and appendField, which differ in when the layout is worked out. The row's length and
 * listId change meaning with the flags and the kind, so these must be looked at first. Members
 * point back to their type and are detached before it goes.
 */
#include "Db/Schema/Type.h"

#include "Db/Tables/Database.h"
#include "Db/Tables/TypeTable.h"
#include "Db/Schema/DeferredRelease.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/FlagHalves.h"
#include "Db/Schema/LayoutGeneration.h"
#include "Db/Schema/ShapeGeneration.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/NestingDepth.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Mem/CheckedPointer.h"

#include <cstring>
#include <string>

namespace Db {

namespace {

// The flags that say where a type's length comes from. With none of them set, the length is the
// one the layout computes, stored through setComputedLength.
constexpr std::int64_t lengthSources = TYPE_LENGTH_FIXED | TYPE_LENGTH_FIELD | TYPE_LENGTH_FORMULA | TYPE_LENGTH_INFERRED;

TypeRecord newTypeRecord()
{
    TypeRecord record{};
    record.id = noId;
    record.parentTypeId = noId;
    record.typeClass = TYPE_CLASS_INVALID;
    record.listId = noId;
    record.descId = noId;
    record.categoryId = 3;
    record.count = 1;
    record.minCount = 1;
    record.maxCount = 1;
    record.packing = 1;
    record.formatId = noId;
    record.extractorId = noUnsignedId;
    record.printFormatId = noId;
    record.printArgId = noId;
    return record;
}

bool sameName(const NameText& a, const NameText& b)
{
    // The whole object is compared, so bytes behind the end of the text count as well as the text
    // itself.
    return std::memcmp(a.data(), b.data(), sizeof(NameText)) == 0;
}

std::string text(const NameText& name)
{
    return std::string(name.data(), name.length());
}

// The same member: the same object, or equal ids when both have one.
bool sameField(const Field& a, const Field& b)
{
    return &a == &b || (a.getId() != noId && a.getId() == b.getId());
}

} // namespace

// A type made in memory has nothing stored to load: its lists start empty
// and held, so that it never reads rows of another type that shares its id.
Type::Type(const Rc::Pointer<Database>& database)
    : m_database(database.get()),
      m_record(newTypeRecord()),
      m_fieldList(new FieldList),
      m_enumValues(new EnumValueList)
{
}

// Unlike a type made in memory, one made from a stored row starts without lists. Code that uses
// m_fieldList or m_enumValues directly therefore has to allow for null.
Type::Type(const TypeRecord& record, const Rc::Pointer<Database>& database)
    : m_database(database.get()), m_record(record)
{
}

Type::~Type()
{
    // Fields and values may outlive their owner; none may reach it afterwards.
    // No counted pointer to this type may be made here.
    if (FieldList* list = m_fieldList.get()) {
        for (const Rc::Pointer<Field>& field : list->entries())
            if (field)
                field->detachFrom(this);
    }
    // attachField puts a union member into the list and usually into this map too, so detachFrom
    // can be called twice for the same member.
    for (auto& entry : m_conditions)
        if (entry.second)
            entry.second->detachFrom(this);
    if (EnumValueList* values = m_enumValues.get()) {
        for (const Rc::Pointer<EnumValue>& value : values->entries())
            if (value)
                value->detachFrom(this);
    }
    // The members go after this type, not inside its destructor.
    DeferredRelease release;
    // The members are handed to release before the list and the map let go of them. In the other
    // order the last count could drop here and destroy a member inside this destructor.
    if (FieldList* list = m_fieldList.get()) {
        for (Rc::Pointer<Field> field : list->entries())
            release.keep(field);
    }
    m_fieldList = {};
    for (auto& entry : m_conditions)
        release.keep(entry.second);
    m_conditions.clear();
    release.keep(m_lengthField);
}

void Type::onCreate() {}

void Type::onFinalRelease()
{
    // The cache holds no count: a type must leave it before it goes.
    if (m_database == nullptr)
        return;
    const Rc::Pointer<TypeTable> types = m_database->getTypeTable();
    if (types)
        types->uncacheType(this);
}

// The type is marked before the caller writes, since later writes through the reference go
// unnoticed. A reference kept and written to after a new layout leaves that layout stale, so ask
// again for each edit.
TypeRecord& Type::editRecord() noexcept
{
    markModified();
    return m_record;
}

void Type::setId(std::int32_t id)
{
    markModified();
    m_record.id = id;
}

void Type::setName(const NameText& name)
{
    markModified();
    m_record.name = name;
}

// Setting the kind the type already has is no edit. Becoming an enumeration also fixes the length
// at 64 bits, replacing any earlier length source, so a different length has to be set after the
// kind.
void Type::setKind(std::int32_t typeClass)
{
    if (typeClass == m_record.typeClass)
        return;
    markModified();
    m_record.typeClass = typeClass;
    if (typeClass == TYPE_CLASS_ENUM)
        setLength(64);
}

void Type::setFlags(std::uint32_t valueLow, std::uint32_t valueHigh, std::uint32_t maskLow, std::uint32_t maskHigh)
{
    markModified();
    m_record.flags = mergeFlagHalves(m_record.flags, valueLow, valueHigh, maskLow, maskHigh);
}

// Ignored for any other kind, so the kind must be set first.
void Type::setReferencedType(std::int32_t typeId)
{
    const std::int32_t kind = m_record.typeClass;
    if (kind != TYPE_CLASS_ENUM && kind != TYPE_CLASS_STRUCT && kind != TYPE_CLASS_UNION)
        return;
    markModified();
    m_record.parentTypeId = typeId;
}

void Type::setDefaultField(std::int32_t fieldId)
{
    if (m_record.typeClass != TYPE_CLASS_UNION || m_record.listId == fieldId)
        return;
    markModified();
    m_record.listId = fieldId;
}

// listId is read by kind: for a union it is the id of the default member, for a string the id of
// the character type. Without the check on the kind, one would be taken for the other.
std::int32_t Type::getDefaultField() const noexcept
{
    return m_record.typeClass == TYPE_CLASS_UNION ? m_record.listId : noId;
}

std::int32_t Type::getCharType() const noexcept
{
    return m_record.typeClass == TYPE_CLASS_STRING ? m_record.listId : noId;
}

bool Type::isSigned() const noexcept { return (m_record.flags & TYPE_SIGNED) != 0; }

bool Type::isLengthInferred() const noexcept { return (m_record.flags & TYPE_LENGTH_INFERRED) != 0; }

bool Type::isCUnion() const noexcept
{
    return m_record.typeClass == TYPE_CLASS_UNION && (m_record.flags & TYPE_C_UNION) != 0;
}

// A length other than -1 replaces whatever source was in force: 32 on a type with a length formula
// clears TYPE_LENGTH_FORMULA, sets TYPE_LENGTH_FIXED and stores 32. The value -1 gives up only the
// fixed length and has the layout worked out again.
void Type::setLength(std::int32_t bits)
{
    markModified();
    m_record.length = bits;
    if (bits == -1) {
        m_record.flags &= ~TYPE_LENGTH_FIXED;
        calculateLength();
    } else {
        m_record.flags = (m_record.flags & ~lengthSources) | TYPE_LENGTH_FIXED;
    }
}

void Type::setComputedLength(std::int32_t bits)
{
    // With a length source set, length holds a fixed size or the id of a field or formula, which a
    // computed size must not overwrite. An unchanged length returns early as well, because
    // markModified would make every kept layout in the process stale for nothing.
    if ((m_record.flags & lengthSources) != 0 || m_record.length == bits)
        return;
    m_record.length = bits;
    markModified();
}

// From here on the row's length is the id of the field and no longer a number of bits: a field
// with id 17 gives length 17 with TYPE_LENGTH_FIELD set. A null field leaves the type without a
// source, and the length is computed from the layout.
void Type::setLengthField(const Rc::Pointer<Field>& field)
{
    markModified();
    m_lengthField = field;
    m_record.flags &= ~lengthSources;
    if (field) {
        m_record.flags |= TYPE_LENGTH_FIELD;
        m_record.length = field->getId();
    } else {
        calculateLength();
    }
}

Rc::Pointer<Field> Type::getLengthField()
{
    // A type loaded from its row knows only the field's id, so the field is looked up among the
    // type's own members on first use. A miss is not remembered; the next call searches again.
    if (!m_lengthField && (m_record.flags & TYPE_LENGTH_FIELD) != 0)
        m_lengthField = findFieldById(m_record.length);
    return m_lengthField;
}

void Type::setLengthFormula(const Rc::Pointer<Formula>& formula)
{
    markModified();
    m_lengthFormula = formula;
    m_record.flags &= ~lengthSources;
    if (formula) {
        m_record.flags |= TYPE_LENGTH_FORMULA;
        m_record.length = formula->getId();
    } else {
        calculateLength();
    }
}

// Both counts are shared by all types, so one edit outdates the kept answers of every type,
// including those that contain this one.
void Type::markModified() noexcept
{
    m_modified = true;
    LayoutGeneration::advance();
    ShapeGeneration::advance();
}

bool Type::isAggregate() const noexcept
{
    return m_record.typeClass == TYPE_CLASS_STRUCT || m_record.typeClass == TYPE_CLASS_UNION;
}

bool Type::isEnumeration() const noexcept
{
    return m_record.typeClass == TYPE_CLASS_ENUM || m_record.typeClass == TYPE_CLASS_BITMASK;
}

Type::FieldIterator Type::fieldsBegin()
{
    return getFieldList()->entries().begin();
}

Type::FieldIterator Type::fieldsEnd()
{
    return getFieldList()->entries().end();
}

void Type::addField(const Rc::Pointer<Field>& field)
{
    if (!field || !isAggregate())
        return;
    attachField(field);
    calculateLength();
}

// Attaches all the members first and lays the type out once at the end, where repeated addField
// calls would do so for each member. Null entries are skipped, and a list with nothing but nulls
// changes nothing.
void Type::addFields(const std::vector<Rc::Pointer<Field>>& fields)
{
    if (!isAggregate())
        return;
    bool added = false;
    for (const Rc::Pointer<Field>& field : fields) {
        if (!field)
            continue;
        attachField(field);
        added = true;
    }
    if (added)
        calculateLength();
}

// Leaves the layout undone and notes that in m_layoutPending, so that a run of appends does not
// lay the type out for each member.
void Type::appendField(const Rc::Pointer<Field>& field)
{
    if (!field || !isAggregate())
        return;
    // A type that contains itself no longer places its members: those before
    // keep the places of the last layout that could place them.
    if (m_layoutPending && wouldContainItself(*field))
        calculateLength();
    attachField(field);
    m_layoutPending = true;
}

void Type::attachField(const Rc::Pointer<Field>& field)
{
    markModified();
    field->setDatabase(m_database);
    field->setParentType(this);
    field->invalidate();
    getFieldList()->append(field);
    // Members of a union all start at offset 0. The other offset sources are cleared so that the
    // fixed offset alone decides, and the member is then entered under its condition.
    if (m_record.typeClass == TYPE_CLASS_UNION) {
        FieldRecord& record = field->editRecord();
        record.offset = 0;
        record.flags = (record.flags & ~(FIELD_OFFSET_FIELD | FIELD_OFFSET_FORMULA | FIELD_OFFSET_REVERSE)) |
                       FIELD_OFFSET_FIXED;
        insertCondition(field);
    }
}

Rc::Pointer<Field> Type::findFieldById(std::int32_t id)
{
    const Mem::SharedPointer<FieldList> list = getFieldList();
    if (list.get() == nullptr)
        return nullptr;
    for (const Rc::Pointer<Field>& field : list->entries())
        if (field && field->getId() == id)
            return field;
    return nullptr;
}

Rc::Pointer<Field> Type::findFieldByName(const NameText& name)
{
    const Mem::SharedPointer<FieldList> list = getFieldList();
    if (list.get() == nullptr)
        return nullptr;
    for (const Rc::Pointer<Field>& field : list->entries())
        if (field && sameName(field->getName(), name))
            return field;
    return nullptr;
}

Rc::Pointer<Field> Type::getFieldAt(std::size_t index)
{
    const Mem::SharedPointer<FieldList> list = getFieldList();
    if (list.get() == nullptr || index >= list->entries().size())
        return nullptr;
    return list->entries()[index];
}

void Type::clearFieldList()
{
    // The counts are advanced directly and not through markModified, so emptying the list does not
    // set m_modified.
    LayoutGeneration::advance();
    ShapeGeneration::advance();
    const auto guard = m_mutex.scopedLock();
    // Taken out first: a member's release may run code that asks this type.
    FieldList::Entries dropped;
    if (FieldList* list = m_fieldList.get()) {
        dropped = list->entries();
        list->clear();
    }
    // Swapped out for the same reason as the list: by the time the members are detached and
    // released, both containers are already empty.
    std::unordered_map<std::int32_t, Rc::Pointer<Field>> conditions;
    conditions.swap(m_conditions);
    for (const Rc::Pointer<Field>& field : dropped)
        if (field)
            field->detachFrom(this);
    for (auto& entry : conditions)
        if (entry.second)
            entry.second->detachFrom(this);
}

void Type::insertCondition(const Rc::Pointer<Field>& field)
{
    if (m_record.typeClass != TYPE_CLASS_UNION || !field)
        return;
    // The default member stays out of the map, since getUnionMember finds it by id; its condition
    // thus cannot clash with another member's.
    if (m_record.listId != noId && field->getId() == m_record.listId)
        return;
    const std::int32_t condition = field->getCondition();
    const auto found = m_conditions.find(condition);
    if (found == m_conditions.end()) {
        m_conditions.emplace(condition, field);
        return;
    }
    // Entering the same member again is harmless. Two different members with condition 3 are
    // refused, as a value of 3 could not choose between them.
    if (sameField(*found->second, *field))
        return;
    LANG_THROW("Db::Type::insertCondition",
               Lang::Exception("Duplicate condition (" + std::to_string(condition) + ") in field \"" +
                               text(field->getName()) + "\" in union \"" + text(m_record.name) + "\""));
}

// Call this after the field has taken its new condition: insertCondition reads that from the
// field, while the old one is passed in. For a change from 2 to 5, entry 2 is erased and 5
// entered. Entry 2 stays when it belongs to another member, which would otherwise no longer be
// found.
void Type::rekeyCondition(const Rc::Pointer<Field>& field, std::int32_t oldCondition)
{
    if (!field)
        return;
    const auto found = m_conditions.find(oldCondition);
    if (found != m_conditions.end() && sameField(*found->second, *field))
        m_conditions.erase(found);
    insertCondition(field);
}

// A matching condition wins over the default member. With conditions 1 and 2 and default id 9, the
// value 2 gives the member entered under 2, and 5 gives the member with id 9; without a default, 5
// gives null.
Rc::Pointer<Field> Type::getUnionMember(std::int32_t value)
{
    if (m_record.typeClass != TYPE_CLASS_UNION || getFieldList().get() == nullptr)
        return nullptr;
    const auto found = m_conditions.find(value);
    if (found != m_conditions.end())
        return found->second;
    if (m_record.listId != noId)
        return findFieldById(m_record.listId);
    return nullptr;
}

void Type::addEnumValue(const Rc::Pointer<EnumValue>& value)
{
    if (!value || !isEnumeration())
        return;
    markModified();
    value->setDatabase(m_database);
    getEnumValueList()->append(value);
}

Rc::Pointer<EnumValue> Type::findEnumValueByName(const NameText& name)
{
    const Mem::SharedPointer<EnumValueList> values = getEnumValueList();
    if (values.get() == nullptr)
        return nullptr;
    for (const Rc::Pointer<EnumValue>& value : values->entries())
        if (value && sameName(value->getRecord().name, name))
            return value;
    return nullptr;
}

void Type::invalidate()
{
    // This check also ends the recursion: the mark is set before the members are visited, so a
    // walk that comes back to this type stops here. A type already marked does not pass the call
    // on to its members.
    if (m_modified)
        return;
    // Only the mark: nothing of the layout or the containment changes, so
    // the kept answers stay.
    m_modified = true;
    if (!isAggregate())
        return;
    const NestingDepth level(m_record.name, "Db::Type::invalidate");
    // A copy: invalidating a member may reach this type's list again.
    const FieldList::Entries members = getFieldList()->entries();
    for (const Rc::Pointer<Field>& field : members)
        field->invalidate();
}

std::int32_t Type::getPointerWidth() const
{
    return Mem::CheckedPointer<Database>(m_database)->getPointerWidth();
}

} // namespace Db
