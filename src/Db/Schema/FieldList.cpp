/*
 * Keeps a structure's members in a vector whose index is the member's position. insert trusts the
 * position already in the field's record and may leave null gaps, while append writes the next
 * position into the record. Each change first drops the cached member places, which were worked
 * out from the old entries.
 */
#include "Db/Schema/FieldList.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <cstddef>
#include <string>

namespace Db {

namespace {

std::string text(const NameText& name)
{
    return std::string(name.data(), name.length());
}

} // namespace

FieldList::FieldList() = default;

FieldList::~FieldList() = default;

void FieldList::insert(const Rc::Pointer<Field>& field)
{
    if (!field)
        return;
    // Sizes in std::size_t: the list grows to position + 1 entries.
    const std::size_t position = field->getRecord().position;
    m_places.forget();
    if (position == m_list.size()) {
        m_list.push_back(field);
        return;
    }
    // Position 5 in a list of 3 grows it to 6, with null gaps at 3 and 4.
    if (m_list.size() < position + 1)
        m_list.resize(position + 1);
    Rc::Pointer<Field>& entry = m_list[position];
    if (entry)
        LANG_THROW("Db::FieldList::insert",
                   Lang::Exception("Fields \"" + text(entry->getName()) + "\" and \"" + text(field->getName()) +
                                   "\" have the same position in type \"" +
                                   text(field->getParentType()->getName()) + "\""));
    entry = field;
}

void FieldList::append(const Rc::Pointer<Field>& field)
{
    if (!field)
        return;
    m_places.forget();
    // Through editRecord so that the new position counts as a change to be written.
    FieldRecord& record = field->editRecord();
    record.position = static_cast<std::uint32_t>(m_list.size());
    m_list.push_back(field);
}

void FieldList::clear()
{
    m_places.forget();
    m_list.clear();
}

} // namespace Db
