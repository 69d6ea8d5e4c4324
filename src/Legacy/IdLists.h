#pragma once

// Lists of ids inside one legacy field: "3,5,7", quoted or not.

#include "Lang/Strings.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

using IdSet = std::set<std::int32_t>;   // signed ids in ascending order, each once
using IdList = std::vector<std::uint32_t>; // unsigned ids in the order given

// Fill out from a list text. A null or empty text changes nothing. Otherwise
// one leading double quote is skipped and one trailing double quote (the last
// byte) is removed, in place; with clearFirst out is emptied; the rest is cut
// with splitTokens at delimiters and each token read strictly in base 0
// (parseUInt32Auto for a list, parseInt32Auto for a set). A token that does
// not read is dropped. Returns how many tokens were dropped.
std::size_t splitIdList(const char* delimiters, char* text, IdList& out, bool clearFirst);
std::size_t splitIdSet(const char* delimiters, char* text, IdSet& out, bool clearFirst);

// The ids of a set in ascending order ("%d"), or of a list in its order
// ("%u"), with separator between two ids and nowhere else, into out; an
// empty one gives the empty text.
void joinIdSet(const IdSet& ids, const char* separator, Lang::String& out);
void joinIdVector(const IdList& ids, const char* separator, Lang::String& out);
