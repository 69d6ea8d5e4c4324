#pragma once

#include "Lang/Platform/CodePoint.h"
#include "Lang/Strings.h"

#include <cstddef>
#include <functional>

namespace Lang::Platform {

// UTF-16 text of char16_t units. Code points above 0xFFFF take a surrogate
// pair; surrogate code points are written as single units, as they come.
struct Utf16 {
    using Unit = char16_t;

    Utf16() = delete;

    static constexpr std::size_t maxUnits = 2;

    // A place in a UTF-16 string: the string and a unit index into it.
    struct Position {
        const Lang::StringUtf16* text; // the string walked; not owned
        std::size_t index;             // unit index, 0..text->size()
        friend bool operator==(const Position&, const Position&) = default;
    };

    // A test on one code point, as the search helpers take it.
    using Predicate = std::function<bool(CodePoint)>;

    // REQUIRES: position < last (else std::range_error).
    // Decodes one code point and moves position past it. Throws
    // std::invalid_argument "Unpaired UTF-16 low-surrogate" (position not
    // moved), "Incomplete UTF-16 surrogate pair" or "Unpaired UTF-16
    // high-surrogate" (position moved past the high surrogate).
    static CodePoint toChar(const char16_t*& position, const char16_t* last);

    // Writes one or two units at destination and returns their end. Throws
    // std::invalid_argument for a code point outside 0..0x10FFFF and
    // std::range_error when the room before destinationEnd is too small.
    static char16_t* toStorage(CodePoint codePoint, char16_t* destination, char16_t* destinationEnd);

    // REQUIRES: first < last (else std::range_error).
    // Units taken by the code point at first: 1, 2, or 0 when the units there
    // are no valid sequence (a low surrogate, or a high one without its pair).
    static std::size_t storageUsed(const char16_t* first, const char16_t* last);

    // REQUIRES: first < last (else std::range_error), even for count 0.
    // Unit offset of the count-th code point from first, never past last; an
    // invalid sequence stops the walk where it stands.
    static std::size_t getIndex(const char16_t* first, const char16_t* last, std::size_t count);

    // The first place in [first, first + count) where the code point's
    // encoding starts, or first + count. Throws as toStorage does for a code
    // point outside 0..0x10FFFF.
    static const char16_t* find(const char16_t* first, std::size_t count, CodePoint codePoint);

    // Appends count copies of the code point's encoding to target; returns it.
    // Throws as toStorage does for a code point outside 0..0x10FFFF.
    static Lang::StringUtf16& appendRepeated(std::size_t count, CodePoint codePoint, Lang::StringUtf16& target);

    // Moves position forward by count code points, at most to the string's
    // end. An invalid unit counts as one code point.
    static void advance(Position& position, std::size_t count);

    // The first position in [from, to) whose code point satisfies the
    // predicate, or to. REQUIRES: from and to are in the same string. Invalid
    // text makes the decoding throw as toChar does.
    static Position findIf(Position from, Position to, const Predicate& predicate);

    // Unit index of the first code point at or after start for which the
    // predicate is false, or -1 when there is none. Invalid text makes the
    // decoding throw as toChar does; so does findLastNot.
    static std::ptrdiff_t findFirstNot(const Lang::StringUtf16& text, const Predicate& predicate, std::size_t start);

    // Unit index of the last code point that starts before end (-1: the whole
    // string) for which the predicate is false, or -1 when there is none.
    static std::ptrdiff_t findLastNot(const Lang::StringUtf16& text, const Predicate& predicate,
                                      std::ptrdiff_t end = -1);

    // Append the UTF-16 form of the narrow or UTF-32 text in [first, last) to
    // target and return target. When a code point fails to decode or encode,
    // the exception leaves target with what was appended before it.
    static Lang::StringUtf16& appendWindows1252(const char* first, const char* last, Lang::StringUtf16& target);
    static Lang::StringUtf16& appendUtf32(const Char32* first, const Char32* last, Lang::StringUtf16& target);
};

} // namespace Lang::Platform
