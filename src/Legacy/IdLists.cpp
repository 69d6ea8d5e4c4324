/*
 * Splits a delimited text into ids and joins ids back into text. The list and the set share one
 * splitting template and differ in the number parser and in how an id is added; the joins are
 * separate loops.
 */
#include "Legacy/IdLists.h"

#include "Legacy/StrictNumbers.h"
#include "Legacy/Tokens.h"

#include <cstring>

namespace {

// The tokens of a list text without its quotes; false for no text at all.
bool listTokens(const char* delimiters, char* text, std::vector<char*>& tokens)
{
    // Leaving here also skips the clearing in splitIds, so out keeps its old ids even with
    // clearFirst.
    if (text == nullptr || *text == '\0')
        return false;
    if (*text == '"')
        ++text;
    const std::size_t length = std::strlen(text);
    // The length test matters for a lone quote, which is empty once its first byte is skipped. A
    // pair of quotes with nothing between also ends up empty, but returns true, so clearFirst
    // still empties out.
    if (length > 0 && text[length - 1] == '"')
        text[length - 1] = '\0';
    splitTokens(delimiters, text, tokens);
    return true;
}

// Reads every token of a list text with parse and adds what it reads with
// add; the count of tokens that did not read.
template <class Id, class Container, class Parse, class Add>
std::size_t splitIds(const char* delimiters, char* text, Container& out, bool clearFirst, Parse parse, Add add)
{
    std::vector<char*> tokens;
    if (!listTokens(delimiters, text, tokens))
        return 0;
    if (clearFirst)
        out.clear();
    std::size_t dropped = 0;
    for (const char* token : tokens) {
        Id id = 0;
        if (parse(token, id))
            add(out, id);
        else
            ++dropped;
    }
    return dropped;
}

} // namespace

std::size_t splitIdList(const char* delimiters, char* text, IdList& out, bool clearFirst)
{
    return splitIds<std::uint32_t>(
        delimiters, text, out, clearFirst, [](const char* token, std::uint32_t& id) { return parseUInt32Auto(token, id); },
        [](IdList& list, std::uint32_t id) { list.push_back(id); });
}

std::size_t splitIdSet(const char* delimiters, char* text, IdSet& out, bool clearFirst)
{
    // A repeated id is not counted as dropped: 3,5,3 leaves 3 and 5 in the set and returns 0.
    return splitIds<std::int32_t>(
        delimiters, text, out, clearFirst, [](const char* token, std::int32_t& id) { return parseInt32Auto(token, id); },
        [](IdSet& set, std::int32_t id) { set.insert(id); });
}

void joinIdSet(const IdSet& ids, const char* separator, Lang::String& out)
{
    out.clear();
    char number[numberBufferSize];
    for (std::int32_t id : ids) {
        // The text is empty only before the first id, so 3 and 5 with a comma give 3,5.
        if (!out.empty())
            out += separator;
        formatInt(id, number);
        out += number;
    }
}

void joinIdVector(const IdList& ids, const char* separator, Lang::String& out)
{
    out.clear();
    char number[numberBufferSize];
    for (auto it = ids.begin(); it != ids.end(); ++it) {
        if (it != ids.begin())
            out += separator;
        formatUInt(*it, number);
        out += number;
    }
}
