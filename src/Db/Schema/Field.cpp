/*
 * Keeps a field's row, the objects it refers to and its flag bits in step. A typical setter marks
 * the field, holds the new object, drops its rival, replaces the bits that name the source, and
 * writes the object's id into the row. The predicates read those bits back, and the same row
 * member can be a plain number or an id depending on them. Edits also advance process-wide
 * counters, LayoutGeneration and ShapeGeneration, by which kept layouts are known to be out of
 * date. The value type has to be set before a union choice, which is ignored for other types.
 */
#include "Db/Schema/Field.h"

#include "Db/Schema/DeferredRelease.h"
#include "Db/Schema/FlagHalves.h"
#include "Db/Schema/LayoutGeneration.h"
#include "Db/Schema/ShapeGeneration.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Tables/Database.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Mem/CheckedPointer.h"
#include "Rc/Heap.h"

namespace Db {

namespace {

// The id of a source object, no id for none.
template <class T>
std::int32_t idOf(const Rc::Pointer<T>& object)
{
    return object ? object->getId() : noId;
}

// A source group chooses bit when bit is the only one of the group set.
bool chooses(std::int64_t flags, std::int64_t group, std::int64_t bit)
{
    // With two bits of a group set, no single bit is chosen: flags holding both
    // FIELD_VISIBLE_FIELD and FIELD_VISIBLE_FORMULA make isVisibilityField and isVisibilityFormula
    // both false.
    return (flags & group) == bit;
}

// What is not assigned here stays value-initialised. With no flag bits and length 0 the new field
// takes its length from its type, and count 1 makes it a single element. The id members need an
// explicit "no id".
FieldRecord newFieldRecord()
{
    FieldRecord record{};
    record.id = noId;
    record.parentId = noId;
    record.typeId = noId;
    record.count = 1;
    record.validCount = noId;
    record.validValue = noId;
    record.descId = noId;
    record.tableRef = noId;
    record.fieldRef = noId;
    record.unitId = noId;
    record.formatId = noId;
    record.descriminator = noId;
    record.condition = -1;
    record.extractorId = noUnsignedId;
    record.printerId = noUnsignedId;
    record.invalidValueTag = noId;
    record.ttiFrame = noId;
    record.ttiSubframe = noId;
    return record;
}

} // namespace

Field::Field(const Rc::Pointer<Database>& database) : m_database(database.get()), m_record(newFieldRecord()) {}

Field::Field(const FieldRecord& record, const Rc::Pointer<Database>& database)
    : m_database(database.get()), m_record(record)
{
}

Field::~Field()
{
    // What the field holds goes after it, not inside its destructor.
    DeferredRelease release;
    release.keep(m_type);
    // The list holds addresses because the elements of an initializer list are const copies; this
    // way keep is given the members themselves.
    for (Rc::Pointer<Field>* source : {&m_offsetField, &m_lengthField, &m_countField, &m_descriminatorField,
                                       &m_visibilityField, &m_validationField, &m_ttiFrameField, &m_ttiSubframeField})
        release.keep(*source);
}

Rc::Pointer<Field> Field::create(const NameText& name, std::int32_t typeId, const Rc::Pointer<Database>& database)
{
    // The row is written directly, without markModified: the new field has no owner yet, so no
    // existing layout can depend on it. Only the id is set; the type object is loaded when first
    // asked for.
    Rc::Pointer<Field> field = Rc::Heap<Field>::create(database);
    field->m_record.name = name;
    field->m_record.typeId = typeId;
    field->m_modified = true;
    return field;
}

Rc::Pointer<Field> Field::create(const NameText& name, const Rc::Pointer<Type>& type)
{
    // Tested first because the database is taken from the type.
    if (!type)
        return nullptr;
    Rc::Pointer<Field> field = Rc::Heap<Field>::create(type->getDatabase());
    field->m_record.name = name;
    field->setType(type);
    return field;
}

// Not a layout edit: the record view writes its element fields' places
// through here for every element, and a member's own place changes only when
// its type is laid out again.
FieldRecord& Field::editRecord() noexcept
{
    m_modified = true;
    // Whatever the caller writes may change a layout or a containment.
    ShapeGeneration::advance();
    // The mark and the counter are set before the caller writes. A reference kept for later writes
    // does neither again, so call this anew for each edit.
    return m_record;
}

void Field::placeAt(std::int32_t offset) noexcept
{
    m_modified = true;
    m_record.offset = offset;
}

void Field::setPosition(std::uint32_t position) noexcept
{
    m_modified = true;
    m_record.position = position;
}

void Field::setDatabase(Database* database) noexcept
{
    // Binding to the same database again must not make kept layouts stale. Another database can
    // have another pointer width, which changes the length of pointer fields, hence the advance
    // below.
    if (m_database == database)
        return;
    m_database = database;
    ShapeGeneration::advance();
}

void Field::setParentType(Type* type)
{
    m_modified = true;
    // No layout or containment asks a member for its owner (ShapeGeneration);
    // an owner's commit binds every member again, and nothing moves then.
    if (type != m_parentType || (type != nullptr && m_record.parentId != type->getId()))
        LayoutGeneration::advance();
    m_parentType = type;
    // Unbinding leaves parentId as it was, so getParentType can still find the owner in the type
    // table.
    if (type != nullptr)
        m_record.parentId = type->getId();
}

void Field::detachFrom(const Type* type) noexcept
{
    // Only the addresses are compared, so nothing of a type in destruction is touched, and a field
    // since bound to another owner keeps it.
    if (m_parentType == type)
        m_parentType = nullptr;
}

void Field::setType(const Rc::Pointer<Type>& type)
{
    markModified();
    m_type = type;
    // A type without an id leaves "no id" here; the held pointer stands for it until a commit
    // writes the type and takes its id.
    m_record.typeId = idOf(type);
}

void Field::setTypeId(std::int32_t id)
{
    markModified();
    m_record.typeId = id;
    if (m_type && m_type->getId() != id)
        m_type.reset();
}

std::int32_t Field::getTypeKind() const
{
    const Rc::Pointer<Type>& type = valueType();
    return type ? type->getKind() : TYPE_CLASS_INT;
}

std::int32_t Field::getTypeClass() const
{
    const std::int32_t id = m_record.typeId;
    // Built-in ids index the table directly, so 41 is answered without a database or a loaded
    // type, while 42 goes to the type object. An id that leads to no type ends as TYPE_CLASS_INT.
    if (id >= 0 && static_cast<std::uint32_t>(id) < builtinTypeCount)
        return builtinTypeRecords[id].typeClass;
    return getTypeKind();
}

std::int32_t Field::getStorageType() const
{
    const Rc::Pointer<Type>& type = valueType();
    return type ? type->getStorageType() : 15;
}

bool Field::isSigned() const
{
    const Rc::Pointer<Type>& type = valueType();
    return type && type->isSigned();
}

Rc::Pointer<Field> Field::getSubField(std::int32_t id) const
{
    const Rc::Pointer<Type>& type = valueType();
    return type ? type->findFieldById(id) : nullptr;
}

Rc::Pointer<Field> Field::getSubFieldAt(std::size_t index) const
{
    const Rc::Pointer<Type>& type = valueType();
    return type ? type->getFieldAt(index) : nullptr;
}

Rc::Pointer<Field> Field::getUnionMember(std::int32_t value) const
{
    return valueType()->getUnionMember(value);
}

void Field::setFlags(std::uint32_t valueLow, std::uint32_t valueHigh, std::uint32_t maskLow, std::uint32_t maskHigh)
{
    markModified();
    // For a low half of 5, maskLow 6 and valueLow 2 give 3: bit 0 lies outside the mask and stays,
    // bit 2 is cleared, bit 1 is set. Held source objects are not touched.
    m_record.flags = mergeFlagHalves(m_record.flags, valueLow, valueHigh, maskLow, maskHigh);
}

// For edits that can move fields or change what contains what. Narrower writes do less: placeAt
// and setPosition set only the mark, editRecord leaves out LayoutGeneration, and setFlagBits
// advances the counters without marking.
void Field::markModified() noexcept
{
    m_modified = true;
    LayoutGeneration::advance();
    ShapeGeneration::advance();
}

// Callers mark the field themselves. Clearing comes first, so a setter can pass the whole group as
// clear and one of its bits as set, and the former source goes as the new one comes.
void Field::setFlagBits(std::int64_t clear, std::int64_t set) noexcept
{
    LayoutGeneration::advance();
    ShapeGeneration::advance();
    m_record.flags = (m_record.flags & ~clear) | set;
}

bool Field::isSynthetic() const noexcept { return (m_record.flags & FIELD_SYNTHETIC) != 0; }
bool Field::isOffsetFixed() const noexcept { return (m_record.flags & FIELD_OFFSET_FIXED) != 0; }
bool Field::isOffsetField() const noexcept { return (m_record.flags & FIELD_OFFSET_FIELD) != 0; }
bool Field::isOffsetFormula() const noexcept { return (m_record.flags & FIELD_OFFSET_FORMULA) != 0; }
// length is a number of units only without a source bit: 16 is then a fixed length and 0 means
// "ask the type". With FIELD_LENGTH_FORMULA the same member holds the formula's id, so neither
// test may accept it. Padding counts as a source here too.
bool Field::hasFixedLength() const noexcept { return (m_record.flags & lengthSources) == 0 && m_record.length != 0; }
bool Field::isLengthFromType() const noexcept { return (m_record.flags & lengthSources) == 0 && m_record.length == 0; }
bool Field::isLengthField() const noexcept { return (m_record.flags & FIELD_LENGTH_FIELD) != 0; }
bool Field::isLengthFormula() const noexcept { return (m_record.flags & FIELD_LENGTH_FORMULA) != 0; }
bool Field::isLengthInferred() const noexcept { return (m_record.flags & FIELD_LENGTH_INFERRED) != 0; }
bool Field::isCountField() const noexcept { return (m_record.flags & FIELD_COUNT_FIELD) != 0; }
bool Field::isCountFormula() const noexcept { return (m_record.flags & FIELD_COUNT_FORMULA) != 0; }
bool Field::isCountInferred() const noexcept { return (m_record.flags & FIELD_COUNT_INFERRED) != 0; }
bool Field::isCountUntil() const noexcept { return (m_record.flags & FIELD_COUNT_UNTIL) != 0; }
bool Field::isArrayOverlay() const noexcept { return (m_record.flags & FIELD_ARRAY_OVERLAY_ELEMENTS) != 0; }

std::int32_t Field::getFixedCount() const noexcept
{
    // With a source bit set, count can be an id: 7 under FIELD_COUNT_FIELD means field 7, not
    // seven elements.
    return (m_record.flags & countSources) != 0 ? -1 : static_cast<std::int32_t>(m_record.count);
}

// The field is the default choice and has no bit of its own, so this also holds for a field that
// is no union or has no discriminator. FIELD_DESCRIMINATOR_TABLE makes both this and the formula
// test false.
bool Field::isDescriminatorField() const noexcept { return (m_record.flags & descriminatorBits) == 0; }
bool Field::isDescriminatorFormula() const noexcept
{
    return chooses(m_record.flags, descriminatorBits, FIELD_DESCRIMINATOR_FORMULA);
}
bool Field::isValidationField() const noexcept
{
    return chooses(m_record.flags, validationBits, FIELD_VALIDATION_FIELD);
}
bool Field::isValidationFormula() const noexcept
{
    return chooses(m_record.flags, validationBits, FIELD_VALIDATION_FORMULA);
}
bool Field::hasValidation() const noexcept { return isValidationField() || isValidationFormula(); }
bool Field::isVisibilityField() const noexcept { return chooses(m_record.flags, visibilityBits, FIELD_VISIBLE_FIELD); }
bool Field::isVisibilityFormula() const noexcept
{
    return chooses(m_record.flags, visibilityBits, FIELD_VISIBLE_FORMULA);
}
bool Field::hasTti() const noexcept { return (m_record.flags & ttiBits) != 0; }
bool Field::isTtiFixed() const noexcept { return chooses(m_record.flags, ttiBits, FIELD_TTI_FIXED); }
bool Field::isTtiFrameNumber() const noexcept { return chooses(m_record.flags, ttiBits, FIELD_TTI_FRAME_NUMBER); }
bool Field::isTtiSubframeNumber() const noexcept
{
    return chooses(m_record.flags, ttiBits, FIELD_TTI_SUBFRAME_NUMBER);
}
bool Field::isTtiFormula() const noexcept { return chooses(m_record.flags, ttiBits, FIELD_TTI_FORMULA); }

bool Field::isPointerField() const noexcept { return m_record.ptr != 0; }

bool Field::isPointer() const
{
    // Asked first, as it spares loading the value type.
    if (m_record.ptr != 0)
        return true;
    const Rc::Pointer<Type>& type = valueType();
    return type && type->getRecord().ptr != 0;
}

bool Field::isPadding() const
{
    return getTypeClass() == TYPE_CLASS_BLOB && (m_record.flags & FIELD_LENGTH_PADDING) != 0;
}

std::uint32_t Field::getTti() const noexcept
{
    // Under a formula source tti holds the formula's id, which must not be taken for a time.
    return isTtiFormula() ? 0 : m_record.tti;
}

void Field::setTti(std::uint32_t value)
{
    markModified();
    m_record.tti = value;
    // The number has just replaced the formula's id, so the formula bit may not stay. Other
    // sources, or none, keep their bits.
    if (isTtiFormula())
        setFlagBits(ttiBits, FIELD_TTI_FIXED);
}

void Field::setElement(std::int32_t index, std::int32_t count) noexcept
{
    m_elementIndex = index;
    m_elementCount = count;
}

void Field::setLengthFormula(const Rc::Pointer<Formula>& formula)
{
    markModified();
    m_lengthFormula = formula;
    if (formula) {
        setFlagBits(lengthSources, FIELD_LENGTH_FORMULA);
        m_record.length = formula->getId();
    } else {
        // Length 1 with the bits kept would name formula 1.
        setFlagBits(lengthSources, 0);
        m_record.length = 0;
    }
}

void Field::setCountField(const Rc::Pointer<Field>& field)
{
    markModified();
    m_countField = field;
    m_countFormula.reset();
    setFlagBits(countSources, field ? FIELD_COUNT_FIELD : std::int64_t{0});
    // Null restores a single element: after field 7 the count goes from 7 back to 1, and
    // getFixedCount gives 1 again instead of -1.
    m_record.count = field ? static_cast<std::uint32_t>(field->getId()) : 1;
}

void Field::setCountFormula(const Rc::Pointer<Formula>& formula)
{
    markModified();
    m_countFormula = formula;
    m_countField.reset();
    setFlagBits(countSources, formula ? FIELD_COUNT_FORMULA : std::int64_t{0});
    m_record.count = formula ? static_cast<std::uint32_t>(formula->getId()) : 1;
}

bool Field::isUnionTyped() const
{
    return getTypeClass() == TYPE_CLASS_UNION;
}

void Field::setDescriminatorField(const Rc::Pointer<Field>& field)
{
    // For a type that is no union the call changes nothing, not even the modified mark.
    if (!isUnionTyped())
        return;
    markModified();
    m_descriminatorField = field;
    m_descriminatorFormula.reset();
    // Having no bit is what names a field as the source, so nothing is set.
    setFlagBits(descriminatorBits, 0);
    m_record.descriminator = idOf(field);
}

void Field::setDescriminatorFormula(const Rc::Pointer<Formula>& formula)
{
    if (!isUnionTyped())
        return;
    markModified();
    m_descriminatorFormula = formula;
    m_descriminatorField.reset();
    setFlagBits(descriminatorBits, FIELD_DESCRIMINATOR_FORMULA);
    m_record.descriminator = idOf(formula);
}

void Field::setVisibilityField(const Rc::Pointer<Field>& field)
{
    markModified();
    m_visibilityField = field;
    m_visibilityFormula.reset();
    // Set for null as well: isVisibilityField is then true with no field behind it. The validation
    // setters differ and clear their bits.
    setFlagBits(visibilityBits, FIELD_VISIBLE_FIELD);
    m_record.visibility = static_cast<std::uint32_t>(idOf(field));
}

void Field::setVisibilityFormula(const Rc::Pointer<Formula>& formula)
{
    markModified();
    m_visibilityFormula = formula;
    m_visibilityField.reset();
    setFlagBits(visibilityBits, FIELD_VISIBLE_FORMULA);
    m_record.visibility = static_cast<std::uint32_t>(idOf(formula));
}

void Field::setValidationField(const Rc::Pointer<Field>& field)
{
    markModified();
    m_validationField = field;
    m_validationFormula.reset();
    setFlagBits(validationBits, field ? FIELD_VALIDATION_FIELD : std::int64_t{0});
    m_record.validation = field ? static_cast<std::uint32_t>(field->getId()) : 0;
    // Both the id and the held tag have to go. The getter would load the tag again from a
    // remaining id, and a commit would write back the id of a remaining object.
    if (!field) {
        m_record.invalidValueTag = noId;
        m_invalidValueTag.reset();
    }
}

void Field::setValidationFormula(const Rc::Pointer<Formula>& formula)
{
    markModified();
    m_validationFormula = formula;
    m_validationField.reset();
    // Null clears the whole group, so it also ends a validation that came from a field.
    setFlagBits(validationBits, formula ? FIELD_VALIDATION_FORMULA : std::int64_t{0});
    m_record.validation = formula ? static_cast<std::uint32_t>(formula->getId()) : 0;
    if (!formula) {
        m_record.invalidValueTag = noId;
        m_invalidValueTag.reset();
    }
}

void Field::setTtiFrameField(const Rc::Pointer<Field>& field)
{
    markModified();
    // Read before the bits are replaced. It makes the order of the two setters irrelevant: frame
    // then subframe, or subframe then frame, both end with FIELD_TTI_SUBFRAME_NUMBER.
    const bool subframe = isTtiSubframeNumber();
    m_ttiFrameField = field;
    m_ttiFormula.reset();
    setFlagBits(ttiBits, subframe ? FIELD_TTI_SUBFRAME_NUMBER : FIELD_TTI_FRAME_NUMBER);
    m_record.ttiFrame = idOf(field);
}

void Field::setTtiSubframeField(const Rc::Pointer<Field>& field)
{
    markModified();
    m_ttiSubframeField = field;
    m_ttiFormula.reset();
    setFlagBits(ttiBits, FIELD_TTI_SUBFRAME_NUMBER);
    m_record.ttiSubframe = idOf(field);
}

void Field::setTtiFormula(const Rc::Pointer<Formula>& formula)
{
    markModified();
    m_ttiFormula = formula;
    m_ttiFrameField.reset();
    m_ttiSubframeField.reset();
    setFlagBits(ttiBits, FIELD_TTI_FORMULA);
    // tti now carries an id, which is why getTti gives 0 for this source. The ids in ttiFrame and
    // ttiSubframe remain in the row, but the bits no longer name them.
    m_record.tti = static_cast<std::uint32_t>(idOf(formula));
}

void Field::setSyntheticFormula(const Rc::Pointer<Formula>& formula)
{
    markModified();
    m_syntheticFormula = formula;
    if (formula)
        setFlagBits(0, FIELD_SYNTHETIC);
}

void Field::setCondition(std::int32_t value)
{
    // Under an owner of another class the condition stays as it is. A field without an owner
    // accepts it, so it can be set before the field joins a union.
    if (m_parentType != nullptr && m_parentType->getKind() != TYPE_CLASS_UNION)
        return;
    if (value == m_record.condition)
        return;
    markModified();
    // Saved before the overwrite because the owner's map still has the field under it: going from
    // 2 to 5, rekeyCondition is told 2 while getCondition already gives 5.
    const std::int32_t old = m_record.condition;
    m_record.condition = value;
    // A member entered under -1 moves too, or the map would keep it there.
    if (m_parentType != nullptr)
        m_parentType->rekeyCondition(this, old);
}

void Field::invalidate()
{
    // Only the mark, as for the type.
    m_modified = true;
    // A pointer's size comes from the database, not from the type it points to, so neither the
    // owner nor the value type is passed the change.
    if (isPointer())
        return;
    if (m_parentType != nullptr)
        m_parentType->invalidate();
    if (const Rc::Pointer<Type>& type = valueType())
        type->invalidate();
}

std::int32_t Field::getPointerWidth() const
{
    // The wrapper turns a null database into an exception instead of a plain null dereference.
    return Mem::CheckedPointer<Database>(m_database)->getPointerWidth();
}

} // namespace Db
