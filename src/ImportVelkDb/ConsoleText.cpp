/*
 * Converts narrow text for the console, copying plain ASCII runs whole and decoding the rest one
 * character at a time.
 */
#include "ImportVelkDb/ConsoleText.h"

#include "Lang/Platform/Utf8.h"
#include "Lang/Platform/Windows1252.h"

#include <algorithm>

namespace ImportVelkDb {

std::string consoleText(const Lang::String& narrow)
{
    std::string text;
    text.reserve(narrow.size());
    const char* first = narrow.data();
    const char* const last = first + narrow.size();
    while (first < last) {
        // A run of ASCII is the same bytes in both encodings, but for the
        // '&' that may start a character reference.
        const char* plain = first;
        // Without the cast, a byte such as 0xE9 is negative where char is signed and would pass as
        // ASCII.
        while (plain < last && static_cast<unsigned char>(*plain) < 0x80 && *plain != '&')
            ++plain;
        text.append(first, plain);
        first = plain;
        if (first < last) {
            char encoded[Lang::Platform::Utf8::maxUnits];
            // The loop relies on toChar moving first past what it decoded; an '&' also comes here,
            // so each round makes progress.
            const char* end = Lang::Platform::Utf8::toStorage(Lang::Platform::Windows1252::toChar(first, last),
                                                              encoded, encoded + sizeof encoded);
            text.append(encoded, static_cast<std::size_t>(end - encoded));
        }
    }
    return text;
}

Lang::String shownPath(const System::Path& path)
{
    Lang::String text = path.toString();
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

} // namespace ImportVelkDb
