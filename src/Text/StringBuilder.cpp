/*
 * Starts a message with given text and reads it back, cut before its first zero character.
 */
#include "Text/StringBuilder.h"

namespace Text {

StringBuilder::StringBuilder(const Lang::String& text)
{
    m_stream << text;
}

StringBuilder::operator Lang::String() const
{
    Lang::String text = m_stream.str();
    const auto zero = text.find('\0');
    if (zero != Lang::String::npos)
        text.resize(zero);
    return text;
}

} // namespace Text
