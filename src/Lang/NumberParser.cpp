/*
 * Runs several readers over the same text and chooses between them by where each one stopped. A
 * base-2 or integer reading that ends exactly at last is taken at once; otherwise the end
 * positions are compared. The result keeps its kind, and the conversions turn it into the type the
 * caller wants, with a fixed value when nothing was read.
 */
#include "Lang/NumberParser.h"

#include "Lang/Truncation.h"
#include "Lang/NumberReaders.h"

#include <cassert>
#include <limits>
#include <string>

namespace Lang {
namespace {

// Compares the whole zero-terminated text with a lower-case ASCII word,
// folding only the ASCII letters of the text.
template <typename Unit>
bool equalsIgnoringCase(const Unit* text, const char* word) noexcept
{
    for (;; ++text, ++word) {
        std::int64_t c = unitCode(*text);
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        // The terminating zeros are compared too, so "tru" and "truex" both fail, and neither
        // pointer moves past its zero.
        if (c != static_cast<unsigned char>(*word))
            return false;
        if (c == 0)
            return true;
    }
}

template <typename Unit>
NumberReading<Unit> integerReading(std::int64_t value, const Unit* stop) noexcept
{
    NumberReading<Unit> reading;
    reading.kind = NumberReading<Unit>::Kind::Integer;
    reading.integer = value;
    reading.stop = stop;
    return reading;
}

} // namespace

template <typename Unit>
std::int64_t NumberReading<Unit>::toInt64() const noexcept
{
    switch (kind) {
    case Kind::Integer:
        return integer;
    case Kind::Real:
        return truncateToInt64(real);
    case Kind::Nothing:
        break;
    }
    return std::numeric_limits<std::int64_t>::min();
}

template <typename Unit>
std::uint64_t NumberReading<Unit>::toUint64() const noexcept
{
    // Handled before toInt64, whose value for Nothing would become 9223372036854775808 here. An
    // Integer -1 also converts to all bits set, so only kind tells the two apart.
    if (kind == Kind::Nothing)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(toInt64());
}

template <typename Unit>
double NumberReading<Unit>::toDouble() const noexcept
{
    switch (kind) {
    case Kind::Integer:
        return static_cast<double>(integer);
    case Kind::Real:
        return real;
    case Kind::Nothing:
        break;
    }
    return -std::numeric_limits<double>::infinity();
}

template <typename Unit>
NumberReading<Unit> parseNumberText(const Unit* text, const Unit* last)
{
    if (!text)
        return integerReading<Unit>(0, nullptr);
    assert(!last || (text <= last && last <= text + std::char_traits<Unit>::length(text)));
    if (!last)
        last = text + std::char_traits<Unit>::length(text);

    // The words are matched up to the terminating zero, whatever last is.
    if (equalsIgnoringCase(text, "true"))
        return integerReading(1, text + 4);
    if (equalsIgnoringCase(text, "false"))
        return integerReading(0, text + 5);

    // Base-2 reading; its end counts the suffix, wherever the digits stopped.
    std::int64_t binary = 0;
    const Unit* binaryEnd = text;
    if (last != text && (unitCode(last[-1]) == 'b' || unitCode(last[-1]) == 'B')) {
        auto read = readBase2Long(text);
        binary = read.value;
        // For "101b" the digits end at offset 3, and the added suffix makes 4, which equals last:
        // the result is 5. For "0x1b" this gives only 2, so the integer scan goes on to read 27.
        binaryEnd = read.end + 1;
        if (binaryEnd == last)
            return integerReading(binary, binaryEnd);
    }

    std::int64_t integer = 0;
    const Unit* integerEnd = text;
    auto scan = scanInteger64(text);
    if (scan.matched) {
        integer = scan.value;
        integerEnd = text + scan.count;
        if (integerEnd == last)
            return integerReading(integer, integerEnd);
    }

    auto real = readDecimalDouble(text);
    // Only a strictly longer real wins: "1.5" ends at 3 against 1 and becomes Real, while "12abc"
    // ends at 2 in both and keeps the exact integer.
    if (real.end > integerEnd) {
        NumberReading<Unit> reading;
        reading.kind = NumberReading<Unit>::Kind::Real;
        reading.real = real.value;
        reading.stop = real.end;
        return reading;
    }
    // "129b" has base-2 end 2 and integer end 3, so 129 is returned; on a tie the base-2 reading
    // is kept.
    if (binaryEnd < integerEnd)
        return integerReading(integer, integerEnd);
    if (binaryEnd == text)
        return {};
    return integerReading(binary, binaryEnd);
}

std::uint64_t parseNumber(const char* text)
{
    return parseNumberText(text).toUint64();
}

// The templates are defined in this source file, so a further unit type needs its own lines here
// to link.
template struct NumberReading<char>;
template struct NumberReading<char16_t>;
template struct NumberReading<Char32>;
template NumberReading<char> parseNumberText(const char*, const char*);
template NumberReading<char16_t> parseNumberText(const char16_t*, const char16_t*);
template NumberReading<Char32> parseNumberText(const Char32*, const Char32*);

} // namespace Lang
