// The fields the record view makes for the elements of an array field.

#include "Db/Schema/Field.h"

#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Rc/Heap.h"

namespace Db {

namespace {

// The flags an element keeps: all but the offset, length and count sources
// (bits 5 to 18), bit 28 and the visibility bits.
constexpr std::uint64_t elementFlagMask = (std::uint64_t{0xFFFFFF3F} << 32) | 0xEFF8001F;

} // namespace

// Builds an in-memory field for one element of this array field. It shares the array field's id
// and parent but has its own name, value type, place and a count of 1. The sources of offset,
// length and count are not carried over, since the caller passes offset and length already worked
// out.
Rc::Pointer<Field> Field::createElement(const NameText& name, const Rc::Pointer<Type>& valueType,
                                        std::uint32_t offset, std::uint32_t length, std::int32_t index,
                                        std::int32_t count) const
{
    const Rc::Pointer<Field> element = Rc::Heap<Field>::create(m_database);
    FieldRecord& record = element->m_record;
    record.id = m_record.id;
    record.parentId = m_record.parentId;
    record.name = name;
    record.count = 1;
    record.formatId = m_record.formatId;
    element->m_format = m_format;
    // An offset of 0xFFFFFFFF is stored as -1, which getFixedOffset reports as not fixed.
    record.offset = static_cast<std::int32_t>(offset);
    record.length = static_cast<std::int32_t>(length);
    // Without bit 28, getFixedOffset takes the offset as bits: 24 stays 24 and is not multiplied
    // to 192.
    record.flags = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_record.flags) & elementFlagMask);
    record.descriminator = m_record.descriminator;
    record.tti = m_record.tti;
    record.ttiFrame = m_record.ttiFrame;
    record.ttiSubframe = m_record.ttiSubframe;
    record.maxTtiFrame = m_record.maxTtiFrame;
    record.maxTtiSubframe = m_record.maxTtiSubframe;
    record.visibility = m_record.visibility;
    element->m_parentType = m_parentType;
    element->m_type = valueType;
    record.typeId = valueType ? valueType->getId() : noId;
    // Through the getters: the element's own length no longer names the
    // synthetic formula, and the sources stored by id come along loaded.
    element->m_descriminatorField = getDescriminatorField();
    element->m_descriminatorFormula = getDescriminatorFormula();
    element->m_syntheticFormula = getSyntheticFormula();
    element->m_ttiFrameField = getTtiFrameField();
    element->m_ttiSubframeField = getTtiSubframeField();
    element->m_ttiFormula = getTtiFormula();
    element->m_visibilityField = getVisibilityField();
    element->m_visibilityFormula = getVisibilityFormula();
    // Without validation the record keeps the values it was created with.
    if (hasValidation()) {
        record.validation = m_record.validation;
        record.invalidValueTag = m_record.invalidValueTag;
        element->m_validationField = getValidationField();
        element->m_validationFormula = getValidationFormula();
    }
    element->m_elementIndex = index;
    element->m_elementCount = count;
    return element;
}

// Copies an element with another value type. The whole record comes along, including offset,
// length, flags and id. Description objects are not copied, only their ids in the record.
Rc::Pointer<Field> Field::copyElement(const Rc::Pointer<Type>& valueType) const
{
    const Rc::Pointer<Field> copy = Rc::Heap<Field>::create(m_record, m_database);
    copy->m_parentType = m_parentType;
    copy->m_format = m_format;
    copy->m_type = valueType;
    // With no type the id must go too, or getType would load the old type again by its id.
    copy->m_record.typeId = valueType ? valueType->getId() : noId;
    // The held pointers are copied as they are. In an element from createElement the masked flags
    // and the replaced length no longer lead to the visibility sources or the synthetic formula,
    // so a getter on the copy could not load them again.
    copy->m_descriminatorField = m_descriminatorField;
    copy->m_descriminatorFormula = m_descriminatorFormula;
    copy->m_syntheticFormula = m_syntheticFormula;
    copy->m_ttiFrameField = m_ttiFrameField;
    copy->m_ttiSubframeField = m_ttiSubframeField;
    copy->m_ttiFormula = m_ttiFormula;
    copy->m_visibilityField = m_visibilityField;
    copy->m_visibilityFormula = m_visibilityFormula;
    copy->m_validationField = m_validationField;
    copy->m_validationFormula = m_validationFormula;
    copy->m_elementIndex = m_elementIndex;
    copy->m_elementCount = m_elementCount;
    return copy;
}

} // namespace Db
