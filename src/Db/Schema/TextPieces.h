#pragma once

// Cutting UTF-8 text into pieces that fit fixed-size record fields.

#include <cstddef>
#include <string_view>
#include <vector>

namespace Db {

// REQUIRES: limit >= 4 (the longest UTF-8 character).
// text cut into consecutive pieces of at most limit bytes, the last one
// shorter; an empty text gives no piece. A piece ends on a character
// boundary: never in front of a continuation byte. Bytes that are not UTF-8
// (more than three continuation bytes in a row) are cut at the limit, so the
// pieces always cover the whole text.
std::vector<std::string_view> cutIntoPieces(std::string_view text, std::size_t limit);

} // namespace Db
