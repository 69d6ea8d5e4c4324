#pragma once

// The texts that numbers and characters become when an atom is converted to
// a text kind, and the re-encoding of a text of one kind into another.
//
// Unless said otherwise a text form is the text a fresh text-mode string
// stream of the text's encoding (default format, boolalpha set) would hold,
// written without one: a line feed becomes carriage return and line feed and
// a lone carriage return is lost; the caller keeps the text up to its first
// zero unit.

#include "Lang/Platform/CodePoint.h"
#include "Lang/Strings.h"

#include <cstdint>
#include <string>

namespace Lang {

// Text is Lang::String, Lang::StringUtf16 or Lang::StringUtf32 throughout.

// The zero-terminated text as a string; a null text gives the empty text.
template <class Unit>
std::basic_string<Unit> textOrEmpty(const Unit* text)
{
    return text ? std::basic_string<Unit>(text) : std::basic_string<Unit>();
}

// "true" or "false".
template <class Text>
Text truthText(bool value);

// The number in decimal, "-" before a negative one.
template <class Text>
Text signedText(std::int64_t value);
template <class Text>
Text unsignedText(std::uint64_t value);

// The system's floating-point text of the value.
template <class Text>
Text realText(double value);

// The units as the stream writes them.
template <class Text>
Text unitsText(const typename Text::value_type* units, std::size_t count);

// The code point's narrow form, one byte or a "&#x...;" reference, without a
// stream: line ends stay as they are.
// Throws Lang::Exception for a value outside 0..0x10FFFF.
String narrowForm(Platform::CodePoint codePoint);

// The code point's UTF-16 form (one unit or a surrogate pair) as the stream
// writes it.
// Throws Lang::Exception for a value outside 0..0x10FFFF.
StringUtf16 utf16Form(Platform::CodePoint codePoint);

// The whole text in another encoding: characters the code page lacks become
// references in narrow text, references are decoded when narrow text is
// widened. A null text gives the empty text. What the encodings refuse (an
// unpaired surrogate, a code point outside 0..0x10FFFF) throws
// Lang::Exception with the encoding's text, so that every printer of a
// value's text tells a broken text as the library's own failure.
String narrowText(const char16_t* text);
String narrowText(const Char32* text);
StringUtf16 utf16Text(const char* text);
StringUtf16 utf16Text(const Char32* text);
StringUtf32 utf32Text(const char* text);
StringUtf32 utf32Text(const char16_t* text);

} // namespace Lang
