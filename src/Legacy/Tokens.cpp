#include "Legacy/Tokens.h"

#include <array>
#include <cstring>

namespace {

// The delimiters as a table of the 256 byte values: a line is cut with one
// look-up a character, not a search of the delimiter text. The zero byte is
// never a delimiter.
class DelimiterSet {
public:
    explicit DelimiterSet(const char* delimiters) noexcept
    {
        for (const char* d = delimiters; *d != '\0'; ++d)
            m_member[static_cast<unsigned char>(*d)] = true;
    }
    bool contains(char c) const noexcept { return m_member[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> m_member{}; // by byte value
};

} // namespace

void splitTokens(const char* delimiters, char* text, std::vector<char*>& tokens)
{
    if (delimiters == nullptr || *delimiters == '\0' || text == nullptr)
        return;
    const DelimiterSet isDelimiter(delimiters);
    char* p = text;
    for (;;) {
        while (isDelimiter.contains(*p))
            ++p;
        if (*p == '\0')
            return;
        tokens.push_back(p);
        while (*p != '\0' && !isDelimiter.contains(*p))
            ++p;
        if (*p == '\0')
            return;
        *p++ = '\0';
    }
}

std::optional<Lang::String> unquoteText(char* token)
{
    if (token == nullptr)
        return std::nullopt;
    std::size_t length = std::strlen(token);
    while (length > 0 && token[length - 1] == ' ')
        token[--length] = '\0';
    if (length < 2 || token[0] != '"' || token[length - 1] != '"')
        return std::nullopt;
    return Lang::String(token + 1, length - 2);
}
