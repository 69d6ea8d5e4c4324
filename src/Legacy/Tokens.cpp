#include "Legacy/Tokens.h"

#include <cstring>

namespace {

bool isDelimiter(const char* delimiters, char c)
{
    return c != '\0' && std::strchr(delimiters, c) != nullptr;
}

} // namespace

void splitTokens(const char* delimiters, char* text, std::vector<char*>& tokens)
{
    if (delimiters == nullptr || *delimiters == '\0' || text == nullptr)
        return;
    char* p = text;
    for (;;) {
        while (isDelimiter(delimiters, *p))
            ++p;
        if (*p == '\0')
            return;
        tokens.push_back(p);
        while (*p != '\0' && !isDelimiter(delimiters, *p))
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
