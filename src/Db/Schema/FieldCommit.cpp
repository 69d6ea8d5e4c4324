// Writing a field with everything its row refers to by id.

#include "Db/Schema/CommitMark.h"
#include "Db/Schema/DescriptionReference.h"
#include "Db/Schema/NestingDepth.h"
#include "Db/Schema/RowCommit.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/FieldTable.h"

#include <cstdint>

namespace Db {

namespace {

// Writes a held source (a field or a formula) and takes its id into the
// row's word; false when its commit fails, the word unchanged. Nothing held:
// true.
template <class Source, class Word>
bool commitSource(const Rc::Pointer<Source>& source, Word& word)
{
    if (!source)
        return true;
    if (!source->commit())
        return false;
    word = static_cast<Word>(source->getId());
    return true;
}

} // namespace

bool Field::ensureId()
{
    if (m_database == nullptr)
        return false;
    if (m_record.id != noId)
        return true;
    if (m_parentType == nullptr)
        return false;
    m_record.id = m_database->getFieldTable()->nextId(m_parentType->getRecord().categoryId);
    return true;
}

bool Field::commit()
{
    if (!m_modified)
        return true;
    CommitMark mark(m_modified);
    if (m_database == nullptr)
        return false;
    // Both the value type and the source fields commit from here.
    const NestingDepth level(m_parentType != nullptr ? m_parentType->getName() : m_record.name, "Db::Field::commit");

    // The owner.
    if (m_record.parentId == noId) {
        if (m_parentType == nullptr)
            return false;
        m_record.parentId = m_parentType->getId();
    } else if (m_parentType != nullptr && m_parentType->getId() != m_record.parentId) {
        return false;
    }
    if (m_record.parentId == noId)
        return false;

    // The value type first, unless it is the owner: a member pointing to its
    // own structure does not write the structure again.
    const Rc::Pointer<Type> owner = getParentType();
    if (m_type && m_type.get() != owner.get() && (!owner || m_type->getId() != owner->getId()) && !m_type->commit())
        return false;
    if (m_type)
        m_record.typeId = m_type->getId();
    if (m_record.typeId == noId)
        return false;

    commitDescription(m_description, m_record.descId);
    if (m_record.unitId != noId) {
        // The unit's row is rewritten; the field refers to it either way.
        if (const Rc::Pointer<Unit> unit = getUnit())
            unit->commit();
    }

    if (isSynthetic()) {
        m_record.offset = 0;
        if (!commitSource(m_syntheticFormula, m_record.length) || m_record.length == noId)
            return false;
    } else {
        if (isOffsetField() && !commitSource(m_offsetField, m_record.offset))
            return false;
        if (isOffsetFormula() && !commitSource(m_offsetFormula, m_record.offset))
            return false;
        if (isLengthField() && !commitSource(m_lengthField, m_record.length))
            return false;
        if (isLengthFormula() && !commitSource(m_lengthFormula, m_record.length))
            return false;
        if (isUnionTyped()) {
            if (isDescriminatorField() &&
                (!commitSource(m_descriminatorField, m_record.descriminator) || m_record.descriminator == noId))
                return false;
            if (isDescriminatorFormula() &&
                (!commitSource(m_descriminatorFormula, m_record.descriminator) || m_record.descriminator == noId))
                return false;
        }
    }

    if (isCountField() && !commitSource(m_countField, m_record.count))
        return false;
    if ((isCountFormula() || isCountUntil()) && !commitSource(m_countFormula, m_record.count))
        return false;

    if (isTtiFrameNumber() || isTtiSubframeNumber()) {
        if (!commitSource(m_ttiFrameField, m_record.ttiFrame))
            return false;
        if (isTtiSubframeNumber() && !commitSource(m_ttiSubframeField, m_record.ttiSubframe))
            return false;
    } else if (isTtiFormula() && !commitSource(m_ttiFormula, m_record.tti)) {
        return false;
    }

    if (!commitSource(m_format, m_record.formatId))
        return false;

    if (isVisibilityField()) {
        if (!commitSource(m_visibilityField, m_record.visibility))
            return false;
    } else if (isVisibilityFormula() && !commitSource(m_visibilityFormula, m_record.visibility)) {
        return false;
    }
    if (isValidationField()) {
        if (!commitSource(m_validationField, m_record.validation))
            return false;
    } else if (isValidationFormula() && !commitSource(m_validationFormula, m_record.validation)) {
        return false;
    }

    commitDescription(m_invalidValueTag, m_record.invalidValueTag);

    const bool isNew = m_record.id == noId;
    if (isNew && !ensureId())
        return false;
    mark.keepCleared();
    return writeRow(*m_database->getFieldTable(), m_record, isNew);
}

} // namespace Db
