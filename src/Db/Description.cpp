/*
 * Keeps a description's text in UTF-8, converting what callers hand over in Windows-1252, and
 * tells which row comes first. Nothing here reads or writes the database.
 */
#include "Db/Description.h"

#include "Db/Ids.h"
#include "Lang/Platform/Utf8.h"
#include "Rc/Heap.h"

#include <vector>

namespace Db {

Description::Description(const Rc::Pointer<Database>& database) : m_database(database.get()), m_id(noId) {}

Description::~Description() = default;

void Description::assign(Rc::Pointer<Description>& description, const Rc::Pointer<Database>& database)
{
    description = Rc::Heap<Description>::create(database);
}

void Description::setText(std::string_view text)
{
    // For example "ab\0cd" keeps "ab", and a text that begins with a zero byte clears m_text.
    const std::size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    if (text.empty()) {
        m_text.clear();
        return;
    }
    // Room for the longest encoding of every character.
    std::vector<char> converted(text.size() * Lang::Platform::Utf8::maxUnits);
    const std::size_t written = Lang::Platform::Utf8::fromWindows1252(
        text.data(), text.data() + text.size(), converted.data(), converted.data() + converted.size());
    // The buffer is sized for the worst case, so only the bytes written are taken: a lone 0xE9
    // gives the two bytes C3 A9.
    m_text.assign(converted.data(), written);
}

std::int32_t Description::getFirstBlockId() const noexcept
{
    return m_records.empty() ? noId : m_records.begin()->first;
}

} // namespace Db
