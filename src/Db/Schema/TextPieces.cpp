#include "Db/Schema/TextPieces.h"

#include <cassert>

namespace Db {

namespace {

bool isContinuation(char byte) noexcept { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

// A character is at most four bytes: at most three of them follow its lead.
constexpr std::size_t maxContinuations = 3;

} // namespace

std::vector<std::string_view> cutIntoPieces(std::string_view text, std::size_t limit)
{
    assert(limit >= 4);
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        std::size_t cut = text.size() <= limit ? text.size() : limit;
        if (cut < text.size()) {
            std::size_t back = 0;
            while (back < maxContinuations && back < cut && isContinuation(text[cut - back]))
                ++back;
            if (!isContinuation(text[cut - back]) && back < cut)
                cut -= back;
        }
        pieces.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    return pieces;
}

} // namespace Db
