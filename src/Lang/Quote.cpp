/*
 * Wraps text in a given quote character; occurrences already inside it are copied unescaped.
 */
#include "Lang/Quote.h"

namespace Lang {

Lang::String quote(const Lang::String& text, char quoteCharacter)
{
    Lang::String quoted;
    quoted.reserve(text.size() + 2);
    quoted += quoteCharacter;
    quoted += text;
    quoted += quoteCharacter;
    return quoted;
}

} // namespace Lang
