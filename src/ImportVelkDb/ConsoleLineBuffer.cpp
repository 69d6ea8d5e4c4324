/*
 * Gathers characters into a line and passes it on converted, at a line end, a flush or
 * destruction. No put area is set, so characters arrive through overflow or xsputn.
 */
#include "ImportVelkDb/ConsoleLineBuffer.h"

#include "ImportVelkDb/ConsoleText.h"

namespace ImportVelkDb {

ConsoleLineBuffer::~ConsoleLineBuffer()
{
    writeOut();
}

ConsoleLineBuffer::int_type ConsoleLineBuffer::overflow(int_type c)
{
    // Returning eof would report failure, so a call without a character answers with another
    // value.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char unit = traits_type::to_char_type(c);
    m_line.push_back(unit);
    if (unit == '\n')
        writeOut();
    return c;
}

std::streamsize ConsoleLineBuffer::xsputn(const char* text, std::streamsize count)
{
    for (std::streamsize i = 0; i < count; ++i) {
        m_line.push_back(text[i]);
        if (text[i] == '\n')
            writeOut();
    }
    return count;
}

int ConsoleLineBuffer::sync()
{
    writeOut();
    return 0;
}

void ConsoleLineBuffer::writeOut()
{
    if (m_line.empty())
        return;
    m_console << consoleText(m_line) << std::flush;
    m_line.clear();
}

} // namespace ImportVelkDb
