#include "ImportVelkDb/StoredName.h"

#include "ImportVelkDb/ConsoleText.h"

#include <cstring>
#include <type_traits>

namespace ImportVelkDb {
namespace {

static_assert(sizeof(StoredNameText) == 256 && std::is_trivially_copyable_v<StoredNameText>,
              "a stored name is exactly its bytes");

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The number of leading bytes of text that end on a character boundary and
// fit in limit bytes.
std::size_t wholeCharacters(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    // A UTF-8 character has at most three continuation bytes; a longer run
    // is no character and is cut where the room ends.
    std::size_t cut = limit;
    for (std::size_t back = 0; back < 4 && cut > 0 && isContinuation(text[cut]); ++back)
        --cut;
    return isContinuation(text[cut]) ? limit : cut;
}

} // namespace

StoredNameText storedNameUtf8(std::string_view utf8Text)
{
    const std::size_t end = utf8Text.find('\0');
    if (end != std::string_view::npos)
        utf8Text = utf8Text.substr(0, end);
    StoredNameText name; // all zero
    const std::size_t length = wholeCharacters(utf8Text, sizeof name);
    std::memcpy(&name, utf8Text.data(), length);
    return name;
}

StoredNameText storedName(const Lang::String& legacyText)
{
    return storedNameUtf8(consoleText(legacyText));
}

} // namespace ImportVelkDb
