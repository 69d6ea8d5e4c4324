/*
 * Connects a field with its description, invalid-value tag, format and unit, which the record
 * names by id. Getters prefer a held object and otherwise resolve the id. Setters mark the field
 * modified, because Field::commit returns at once for an unmodified field.
 */
#include "Db/Schema/Field.h"

#include "Db/Schema/DescriptionReference.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/FormatTable.h"
#include "Db/Tables/UnitTable.h"

namespace Db {

Rc::Pointer<Description> Field::getDescription()
{
    return resolveDescription(m_description, m_record.descId, m_database);
}

void Field::setDescription(std::string_view text)
{
    m_modified = true;
    setDescriptionText(m_description, m_record.descId, m_database, text);
}

Rc::Pointer<Description> Field::getInvalidValueTag()
{
    return resolveDescription(m_invalidValueTag, m_record.invalidValueTag, m_database);
}

void Field::setInvalidValueTag(const Rc::Pointer<Description>& description)
{
    m_modified = true;
    // The record's id stays as it is here; Field::commit passes both to commitDescription.
    m_invalidValueTag = description;
}

void Field::setFormat(const Rc::Pointer<Format>& format)
{
    m_format = format;
    const std::int32_t id = format ? format->getId() : noId;
    // Setting a format with the same id swaps the held object but causes no write.
    if (id == m_record.formatId)
        return;
    m_record.formatId = id;
    m_modified = true;
}

Rc::Pointer<Format> Field::getFormat() const
{
    // A format found by id is not kept in m_format, so the table is asked again on the next call.
    if (m_format || m_record.formatId == noId || m_database == nullptr)
        return m_format;
    const Rc::Pointer<FormatTable> table = m_database->getFormatTable();
    return table ? table->getFormat(m_record.formatId) : nullptr;
}

Rc::Pointer<Unit> Field::getUnit() const
{
    if (m_record.unitId == noId || m_database == nullptr)
        return nullptr;
    const Rc::Pointer<UnitTable> table = m_database->getUnitTable();
    return table ? table->getUnit(m_record.unitId) : nullptr;
}

} // namespace Db
