/*
 * Decodes, encodes, measures and searches UTF-16 text. The appending functions and the search for
 * a code point rest on toStorage, while the predicate searches read through toChar. storageUsed
 * judges a sequence without throwing for bad surrogates, which lets the walks step over an invalid
 * unit, although decoding that same unit throws.
 */
#include "Lang/Platform/Utf16.h"

#include "Lang/Platform/CheckRange.h"
#include "Lang/Platform/Recode.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"

#include <stdexcept>

namespace Lang::Platform {

namespace {

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Units from `at` to the next code point; an invalid sequence counts as one.
std::size_t stepAt(const Lang::StringUtf16& text, std::size_t at)
{
    const char16_t* p = text.data() + at;
    const std::size_t used = Utf16::storageUsed(p, text.data() + text.size());
    // A step of 0 would keep the loops that add this result on the same unit forever.
    return used == 0 ? 1 : used;
}

CodePoint decodeAt(const Lang::StringUtf16& text, std::size_t at)
{
    // toChar moves only this local pointer; the callers advance their index through stepAt.
    const char16_t* p = text.data() + at;
    return Utf16::toChar(p, text.data() + text.size());
}

} // namespace

CodePoint Utf16::toChar(const char16_t*& position, const char16_t* last)
{
    static const char* const operation = "Lang::Platform::Utf16::toChar";
    checkRange(position, last, 1, operation);
    const char16_t first = *position;
    // Tested before the move, so position still points at the offending unit when this throws.
    if (isLowSurrogate(first))
        throw std::invalid_argument("Unpaired UTF-16 low-surrogate");
    ++position;
    if (!isHighSurrogate(first))
        return first;
    // Tested ahead of checkRange so that text cut off inside a pair gives std::invalid_argument,
    // not std::range_error.
    if (position == last)
        throw std::invalid_argument("Incomplete UTF-16 surrogate pair");
    checkRange(position, last, 1, operation);
    const char16_t second = *position;
    if (!isLowSurrogate(second))
        throw std::invalid_argument("Unpaired UTF-16 high-surrogate");
    ++position;
    // Each unit carries ten bits: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

char16_t* Utf16::toStorage(CodePoint codePoint, char16_t* destination, char16_t* destinationEnd)
{
    static const char* const operation = "Lang::Platform::Utf16::toStorage";
    checkCodePoint(codePoint);
    if (codePoint > 0xFFFF) {
        checkRange(destination, destinationEnd, 2, operation);
        // Taking off 0x10000 leaves at most 20 bits, ten a unit: 0x1F600 becomes 0xF600, which
        // splits into 0x3D and 0x200 and is stored as 0xD83D 0xDE00.
        const CodePoint offset = codePoint - 0x10000;
        destination[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
        destination[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        return destination + 2;
    }
    checkRange(destination, destinationEnd, 1, operation);
    destination[0] = static_cast<char16_t>(codePoint);
    return destination + 1;
}

std::size_t Utf16::storageUsed(const char16_t* first, const char16_t* last)
{
    checkRange(first, last, 1, "Lang::Platform::Utf16::storageUsed");
    if (isLowSurrogate(first[0]))
        return 0;
    if (!isHighSurrogate(first[0]))
        return 1;
    // The length is tested first so that first[1] is read only inside the range.
    return last - first >= 2 && isLowSurrogate(first[1]) ? 2 : 0;
}

std::size_t Utf16::getIndex(const char16_t* first, const char16_t* last, std::size_t count)
{
    checkRange(first, last, 1, "Lang::Platform::Utf16::getIndex");
    const char16_t* p = first;
    // With the units 'A', 0xD83D, 0xDE00, 'B' and a count of 2, the walk adds 1 and then 2 and
    // returns 3.
    for (std::size_t i = 0; i < count && p < last; ++i) {
        const std::size_t used = storageUsed(p, last);
        if (used == 0)
            break; // an invalid sequence holds the walk where it is
        p += used;
    }
    return static_cast<std::size_t>(p - first);
}

const char16_t* Utf16::find(const char16_t* first, std::size_t count, CodePoint codePoint)
{
    return findEncoded<Utf16>(first, count, codePoint);
}

Lang::StringUtf16& Utf16::appendRepeated(std::size_t count, CodePoint codePoint, Lang::StringUtf16& target)
{
    char16_t encoded[maxUnits];
    const char16_t* encodedEnd = toStorage(codePoint, encoded, encoded + maxUnits);
    // A single unit can use the string's own repeating append; a pair has to be appended whole
    // each time to keep its halves in order.
    if (encodedEnd - encoded == 1) {
        target.append(count, encoded[0]);
        return target;
    }
    target.reserve(target.size() + 2 * count);
    for (std::size_t i = 0; i < count; ++i)
        target.append(encoded, 2);
    return target;
}

void Utf16::advance(Position& position, std::size_t count)
{
    const Lang::StringUtf16& text = *position.text;
    for (std::size_t i = 0; i < count && position.index < text.size(); ++i)
        position.index += stepAt(text, position.index);
}

Utf16::Position Utf16::findIf(Position from, Position to, const Predicate& predicate)
{
    const Lang::StringUtf16& text = *from.text;
    // The test against text.size() keeps decodeAt inside the string even if to.index lies beyond
    // its end.
    for (Position p = from; p.index < to.index && p.index < text.size(); p.index += stepAt(text, p.index))
        if (predicate(decodeAt(text, p.index)))
            return p;
    return to;
}

std::ptrdiff_t Utf16::findFirstNot(const Lang::StringUtf16& text, const Predicate& predicate, std::size_t start)
{
    // A start at or beyond the end skips the loop and gives -1.
    for (std::size_t at = start; at < text.size(); at += stepAt(text, at))
        if (!predicate(decodeAt(text, at)))
            return static_cast<std::ptrdiff_t>(at);
    return -1;
}

std::ptrdiff_t Utf16::findLastNot(const Lang::StringUtf16& text, const Predicate& predicate, std::ptrdiff_t end)
{
    // Any negative end, not just -1, and any end beyond the string select the whole string.
    const std::size_t limit =
        end < 0 || static_cast<std::size_t>(end) > text.size() ? text.size() : static_cast<std::size_t>(end);
    std::ptrdiff_t found = -1;
    // Walks forward and keeps the latest hit, so every code point starting before limit is
    // decoded, and invalid text there throws even if a hit was already found. A pair that limit
    // would split is still decoded whole, as decodeAt reads up to the end of the text.
    for (std::size_t at = 0; at < limit; at += stepAt(text, at))
        if (!predicate(decodeAt(text, at)))
            found = static_cast<std::ptrdiff_t>(at);
    return found;
}

Lang::StringUtf16& Utf16::appendWindows1252(const char* first, const char* last, Lang::StringUtf16& target)
{
    // A run of ASCII bytes without a '&', which may begin a reference, is
    // its own units: paths and names are mostly such runs.
    while (first < last) {
        const char* plain = first;
        // The cast keeps bytes from 0x80 up from comparing as negative where char is signed.
        while (plain < last && static_cast<unsigned char>(*plain) < 0x80 && *plain != '&')
            ++plain;
        target.append(first, plain);
        first = plain;
        // What stopped the run is a '&' or a byte from 0x80 up. The loop relies on
        // Windows1252::toChar to move first past it.
        if (first < last) {
            char16_t encoded[maxUnits];
            const char16_t* end = toStorage(Windows1252::toChar(first, last), encoded, encoded + maxUnits);
            target.append(encoded, static_cast<std::size_t>(end - encoded));
        }
    }
    return target;
}

Lang::StringUtf16& Utf16::appendUtf32(const Char32* first, const Char32* last, Lang::StringUtf16& target)
{
    // Utf32::toChar does not validate, so a unit above 0x10FFFF is refused only when toStorage
    // encodes it.
    return appendRecoded<Utf16, Utf32>(first, last, target);
}

} // namespace Lang::Platform
