/*
 * Pairs each of a type's three texts, a held pointer with its id in the row, and leaves loading
 * and changing them to two shared helpers.
 */
#include "Db/Schema/Type.h"

#include "Db/Schema/DescriptionReference.h"

namespace Db {

Rc::Pointer<Description> Type::getDescription()
{
    return resolveDescription(m_description, m_record.descId, m_database);
}

Rc::Pointer<Description> Type::getPrintFormat()
{
    return resolveDescription(m_printFormat, m_record.printFormatId, m_database);
}

Rc::Pointer<Description> Type::getPrintArg()
{
    return resolveDescription(m_printArg, m_record.printArgId, m_database);
}

void Type::setDescription(std::string_view text)
{
    // Without this mark commit returns early and the held text is not written.
    m_modified = true;
    setDescriptionText(m_description, m_record.descId, m_database, text);
}

void Type::setPrintFormat(std::string_view text)
{
    m_modified = true;
    setDescriptionText(m_printFormat, m_record.printFormatId, m_database, text);
}

void Type::setPrintArg(std::string_view text)
{
    m_modified = true;
    // Pointer and id must belong to the same text, since commit pairs them the same way.
    setDescriptionText(m_printArg, m_record.printArgId, m_database, text);
}

} // namespace Db
