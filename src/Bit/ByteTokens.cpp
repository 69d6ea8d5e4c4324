/*
 * Turns blank-separated text into bytes by leaning on the general number parser. readByteTokens
 * cuts the text into tokens, gives each the affix that tells the parser its base, and passes the
 * reading to byteOfReading, which reduces it to eight bits.
 */
#include "Bit/ByteTokens.h"

#include <cassert>
#include <string>

namespace Bit {

template <typename Unit>
std::uint8_t byteOfReading(const Lang::NumberReading<Unit>& reading) noexcept
{
    using Kind = typename Lang::NumberReading<Unit>::Kind;
    // Masking -1 leaves 0xFF for an empty reading; an integer such as 0x1FF also loses its upper
    // bits and gives 0xFF.
    std::int64_t value = reading.kind == Kind::Nothing ? -1 : reading.toInt64();
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFF);
}

template <typename Unit>
std::vector<std::uint8_t> readByteTokens(const Unit* text)
{
    assert(text != nullptr);
    using Text = std::basic_string<Unit>;
    std::vector<Text> tokens;
    if (*text != Unit{}) {
        // The first token is opened before the loop so that tokens.back() is valid for the first
        // unit.
        tokens.emplace_back();
        for (const Unit* p = text; *p != Unit{}; ++p) {
            if (*p == static_cast<Unit>(' '))
                tokens.emplace_back();
            else
                tokens.back().push_back(*p);
        }
    }

    // The affixes are plain ASCII, the same in every unit type.
    bool binary = !tokens.empty() && tokens.front().size() == 8;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(tokens.size());
    for (Text& token : tokens) {
        // The first token's length decides the base for the whole list, whatever the lengths of
        // the later ones.
        if (binary)
            token.push_back(static_cast<Unit>('b'));
        else
            token.insert(token.begin(), {static_cast<Unit>('0'), static_cast<Unit>('x')});
        bytes.push_back(byteOfReading(Lang::parseNumberText(token.c_str())));
    }
    return bytes;
}

// The templates are defined in this source file, so other files can link only against the unit
// types instantiated here.
template std::vector<std::uint8_t> readByteTokens(const char*);
template std::vector<std::uint8_t> readByteTokens(const char16_t*);
template std::vector<std::uint8_t> readByteTokens(const Char32*);
template std::uint8_t byteOfReading(const Lang::NumberReading<char>&) noexcept;
template std::uint8_t byteOfReading(const Lang::NumberReading<char16_t>&) noexcept;
template std::uint8_t byteOfReading(const Lang::NumberReading<Char32>&) noexcept;

} // namespace Bit
