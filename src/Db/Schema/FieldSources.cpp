// The objects a field names only by id, loaded from the system tables on
// first use and then held.

#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/FormulaTable.h"
#include "Db/Tables/TypeTable.h"
#include "Mem/CheckedPointer.h"

#include <cstdint>

namespace Db {

namespace {

// Ids stored in unsigned record fields name objects all the same.
std::int32_t signedId(std::uint32_t id)
{
    return static_cast<std::int32_t>(id);
}

} // namespace

// The held owner comes first. One found through the type table is returned but not stored in
// m_parentType, so code that reads the member directly still sees null.
Rc::Pointer<Type> Field::getParentType() const
{
    if (m_parentType != nullptr)
        return m_parentType;
    if (m_database == nullptr || m_record.parentId == noId)
        return nullptr;
    const Rc::Pointer<TypeTable> types = m_database->getTypeTable();
    return types ? types->getType(m_record.parentId) : nullptr;
}

// Loads the value type on first use. Unlike valueType it does not test the database first, but
// leaves a null one to the CheckedPointer in loadType.
Rc::Pointer<Type> Field::getType() const
{
    if (!m_type && m_record.typeId != noId)
        return loadType();
    return m_type;
}

// Returns a reference to the member itself, which saves a counted copy but changes when the type
// is set or loaded later. Without a database the result is simply empty.
const Rc::Pointer<Type>& Field::valueType() const
{
    if (!m_type && m_record.typeId != noId && m_database != nullptr)
        loadType();
    return m_type;
}

Rc::Pointer<Type> Field::loadType() const
{
    const Rc::Pointer<TypeTable> types = Mem::CheckedPointer<Database>(m_database)->getTypeTable();
    // A type that is not found leaves m_type null, so the next call searches again.
    m_type = types ? types->getType(m_record.typeId) : nullptr;
    return m_type;
}

// The shared path of the field getters. A held object wins over flags and id, which lets elements
// from createElement return sources their masked flags no longer name. Otherwise the flag must say
// that the word is an id, since the same word can hold a plain number.
Rc::Pointer<Field> Field::fieldSource(Rc::Pointer<Field>& held, bool named, std::int32_t id, Type* owner) const
{
    // Fields made in memory have no id yet: no id names none of them.
    if (held || !named || id == noId)
        return held;
    // With an owner only its own members are searched; a miss there does not fall back to the
    // field table.
    if (owner != nullptr) {
        held = owner->findFieldById(id);
    } else if (m_database != nullptr) {
        const Rc::Pointer<FieldTable> fields = m_database->getFieldTable();
        if (fields)
            held = fields->getField(id);
    }
    return held;
}

// Works like fieldSource, but formulas belong to no type, so they come from the formula table
// alone and need a database.
Rc::Pointer<Formula> Field::formulaSource(Rc::Pointer<Formula>& held, bool named, std::int32_t id) const
{
    if (held || !named || id == noId || m_database == nullptr)
        return held;
    const Rc::Pointer<FormulaTable> formulas = m_database->getFormulaTable();
    if (formulas)
        held = formulas->getFormula(id);
    return held;
}

// m_record.offset is a distance or the id of a field or formula, and the flags decide which. The
// length and count words work the same way.
Rc::Pointer<Field> Field::getOffsetField() const
{
    return fieldSource(m_offsetField, isOffsetField(), m_record.offset, m_parentType);
}

Rc::Pointer<Formula> Field::getOffsetFormula() const
{
    return formulaSource(m_offsetFormula, isOffsetFormula(), m_record.offset);
}

Rc::Pointer<Field> Field::getLengthField() const
{
    return fieldSource(m_lengthField, isLengthField(), m_record.length, m_parentType);
}

Rc::Pointer<Formula> Field::getLengthFormula() const
{
    return formulaSource(m_lengthFormula, isLengthFormula(), m_record.length);
}

Rc::Pointer<Field> Field::getCountField() const
{
    return fieldSource(m_countField, isCountField(), signedId(m_record.count), m_parentType);
}

Rc::Pointer<Formula> Field::getCountFormula() const
{
    return formulaSource(m_countFormula, isCountFormula(), signedId(m_record.count));
}

// Shares m_countFormula and the count word with getCountFormula. Once the formula is held both
// getters return it, so the flags must be asked to tell a count from an end condition, as
// isCountBoolean does.
Rc::Pointer<Formula> Field::getCountUntilFormula() const
{
    return formulaSource(m_countFormula, isCountUntil(), signedId(m_record.count));
}

Rc::Pointer<Field> Field::getDescriminatorField() const
{
    // Tested before the held pointer, so a field that is not union typed gives null even if one is
    // held. Field::commit writes the descriminator under the same condition.
    if (!isUnionTyped())
        return nullptr;
    return fieldSource(m_descriminatorField, isDescriminatorField(), m_record.descriminator, m_parentType);
}

Rc::Pointer<Formula> Field::getDescriminatorFormula() const
{
    if (!isUnionTyped())
        return nullptr;
    return formulaSource(m_descriminatorFormula, isDescriminatorFormula(), m_record.descriminator);
}

Rc::Pointer<Field> Field::getVisibilityField() const
{
    return fieldSource(m_visibilityField, isVisibilityField(), signedId(m_record.visibility), m_parentType);
}

Rc::Pointer<Formula> Field::getVisibilityFormula() const
{
    return formulaSource(m_visibilityFormula, isVisibilityFormula(), signedId(m_record.visibility));
}

Rc::Pointer<Field> Field::getValidationField() const
{
    return fieldSource(m_validationField, isValidationField(), signedId(m_record.validation), m_parentType);
}

Rc::Pointer<Formula> Field::getValidationFormula() const
{
    return formulaSource(m_validationFormula, isValidationFormula(), signedId(m_record.validation));
}

Rc::Pointer<Field> Field::getTtiFrameField() const
{
    // The frame field is looked up among the members of the value type, not of the parent. A
    // subframe number needs it as well, so both flags name it. m_type is used as it stands: while
    // it is not loaded, the field table is asked instead.
    return fieldSource(m_ttiFrameField, isTtiFrameNumber() || isTtiSubframeNumber(), m_record.ttiFrame,
                       m_type.get());
}

Rc::Pointer<Field> Field::getTtiSubframeField() const
{
    return fieldSource(m_ttiSubframeField, isTtiSubframeNumber(), m_record.ttiSubframe, m_type.get());
}

Rc::Pointer<Formula> Field::getTtiFormula() const
{
    return formulaSource(m_ttiFormula, isTtiFormula(), signedId(m_record.tti));
}

Rc::Pointer<Formula> Field::getSyntheticFormula() const
{
    // A synthetic field keeps its formula's id in the length word, which is why getFixedLength and
    // getElementLength answer 0 for it without reading that word.
    return formulaSource(m_syntheticFormula, isSynthetic(), m_record.length);
}

} // namespace Db
