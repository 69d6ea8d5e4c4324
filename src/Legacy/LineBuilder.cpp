/*
 * Builds one line by chained calls, each appending a separator where needed and then its value. A
 * text that a line cannot carry only sets a flag, so the chain runs on and finish alone tells the
 * caller.
 */
#include "Legacy/LineBuilder.h"

#include "Legacy/LegacyFiles.h"
#include "Xtl/Format.h"

namespace {

bool isWritable(const Lang::String& text)
{
    // The length 3 keeps the zero byte in the set; without it the string would end after the line
    // feed.
    return text.find_first_of(Lang::String("^\n\0", 3)) == Lang::String::npos;
}

} // namespace

void LineBuilder::separate()
{
    if (m_fields++ > 0)
        m_line += fieldSeparator;
}

LineBuilder& LineBuilder::unsignedNumber(std::uint32_t value)
{
    separate();
    m_line += Xtl::format("%u", value);
    return *this;
}

LineBuilder& LineBuilder::signedNumber(std::int32_t value)
{
    separate();
    m_line += Xtl::format("%d", value);
    return *this;
}

LineBuilder& LineBuilder::hexNumber(std::uint32_t value)
{
    separate();
    m_line += Xtl::format("0x%X", value);
    return *this;
}

LineBuilder& LineBuilder::code(std::uint32_t value)
{
    separate();
    // Four digits are a minimum: 0x1F gives "0x001F", while 0x12345 keeps its five.
    m_line += Xtl::format("0x%04X", value);
    return *this;
}

LineBuilder& LineBuilder::flag(bool value)
{
    separate();
    m_line += value ? "1" : "0";
    return *this;
}

LineBuilder& LineBuilder::text(const RowText& value)
{
    separate();
    // The failure sticks: later fields do not clear it.
    if (value.has_value() && !isWritable(*value))
        m_failed = true;
    m_line += '"';
    if (value.has_value())
        m_line += *value;
    m_line += '"';
    return *this;
}

LineBuilder& LineBuilder::idSet(const IdSet& ids)
{
    Lang::String joined;
    joinIdSet(ids, listSeparator, joined);
    separate();
    m_line += '"' + joined + '"';
    return *this;
}

LineBuilder& LineBuilder::idList(const IdList& ids)
{
    Lang::String joined;
    joinIdVector(ids, listSeparator, joined);
    separate();
    m_line += '"' + joined + '"';
    return *this;
}

bool LineBuilder::finish(Lang::String& line) const
{
    if (m_failed)
        return false;
    line = m_line;
    return true;
}
