#include "Variant/TextForms.h"

#include "Lang/Exception.h"
#include "Lang/Platform/ToWide.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"
#include "Lang/Throw.h"
#include "Xtl/StreamInsert.h"
#include "Xtl/UnitEncoding.h"

#include <cstddef>
#include <ios>
#include <stdexcept>
#include <string>

namespace Lang {

namespace {

// ASCII text as units of Text.
template <class Text>
Text asciiText(const char* text, std::size_t count)
{
    Text units(count, typename Text::value_type{});
    for (std::size_t i = 0; i < count; ++i)
        units[i] = Xtl::fromNarrow<typename Text::value_type>(text[i]);
    return units;
}

template <class Text>
Text asciiText(const std::string& text)
{
    return asciiText<Text>(text.data(), text.size());
}

// The decimal digits of magnitude after sign, if any.
template <class Text>
Text decimalText(bool negative, std::uint64_t magnitude)
{
    char digits[21];
    char* first = digits + sizeof digits;
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--first = '-';
    return asciiText<Text>(first, static_cast<std::size_t>(digits + sizeof digits - first));
}

// The encodings tell malformed text with the standard exceptions; a value's
// text comes from the data, so that its conversion tells it as the
// library's own failures are told.
template <class Convert>
auto encoded(const char* function, Convert convert) -> decltype(convert())
{
    try {
        return convert();
    } catch (const std::invalid_argument& error) {
        LANG_THROW(function, Exception(error.what()));
    } catch (const std::range_error& error) {
        LANG_THROW(function, Exception(error.what()));
    }
}

} // namespace

// Each form is the text a fresh text-mode string stream in the default
// format with boolalpha would hold, written without setting one up.

template <class Text>
Text truthText(bool value)
{
    return value ? asciiText<Text>("true", 4) : asciiText<Text>("false", 5);
}

template <class Text>
Text signedText(std::int64_t value)
{
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return decimalText<Text>(value < 0, magnitude);
}

template <class Text>
Text unsignedText(std::uint64_t value)
{
    return decimalText<Text>(false, value);
}

template <class Text>
Text realText(double value)
{
    // The default format: no flags that insertDouble reads, precision 6.
    return asciiText<Text>(Xtl::doubleText(value, std::ios_base::fmtflags{}, 6));
}

template <class Text>
Text unitsText(const typename Text::value_type* units, std::size_t count)
{
    // The text mode's line ends: a line feed is written as carriage return
    // and line feed, and a carriage return alone is dropped.
    using Unit = typename Text::value_type;
    Text text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (units[i] == static_cast<Unit>(13))
            continue;
        if (units[i] == static_cast<Unit>(10))
            text += static_cast<Unit>(13);
        text += units[i];
    }
    return text;
}

#define LANG_TEXT_FORMS_FOR(Text)                                                           \
    template Text truthText<Text>(bool);                                                    \
    template Text signedText<Text>(std::int64_t);                                           \
    template Text unsignedText<Text>(std::uint64_t);                                        \
    template Text realText<Text>(double);                                                   \
    template Text unitsText<Text>(const Text::value_type*, std::size_t);

LANG_TEXT_FORMS_FOR(String)
LANG_TEXT_FORMS_FOR(StringUtf16)
LANG_TEXT_FORMS_FOR(StringUtf32)

#undef LANG_TEXT_FORMS_FOR

String narrowForm(Platform::CodePoint codePoint)
{
    return encoded("Lang::narrowForm", [&] {
        char units[Platform::Windows1252::maxUnits];
        char* end = Platform::Windows1252::toStorage(codePoint, units, units + sizeof units);
        return String(units, end);
    });
}

StringUtf16 utf16Form(Platform::CodePoint codePoint)
{
    return encoded("Lang::utf16Form", [&] {
        char16_t units[Platform::Utf16::maxUnits];
        char16_t* end = Platform::Utf16::toStorage(codePoint, units, units + Platform::Utf16::maxUnits);
        return unitsText<StringUtf16>(units, static_cast<std::size_t>(end - units));
    });
}

String narrowText(const char16_t* text)
{
    return encoded("Lang::narrowText", [&] {
        const StringUtf16 source = textOrEmpty(text);
        String target;
        return Platform::Windows1252::appendUtf16(source.data(), source.data() + source.size(), target);
    });
}

String narrowText(const Char32* text)
{
    return encoded("Lang::narrowText", [&] {
        const StringUtf32 source = textOrEmpty(text);
        String target;
        return Platform::Windows1252::appendUtf32(source.data(), source.data() + source.size(), target);
    });
}

StringUtf16 utf16Text(const char* text)
{
    return encoded("Lang::utf16Text", [&] {
        return Platform::toWide(textOrEmpty(text));
    });
}

StringUtf16 utf16Text(const Char32* text)
{
    return encoded("Lang::utf16Text", [&] {
        const StringUtf32 source = textOrEmpty(text);
        StringUtf16 target;
        return Platform::Utf16::appendUtf32(source.data(), source.data() + source.size(), target);
    });
}

StringUtf32 utf32Text(const char* text)
{
    return encoded("Lang::utf32Text", [&] {
        const String source = textOrEmpty(text);
        StringUtf32 target;
        return Platform::Utf32::appendWindows1252(source.data(), source.data() + source.size(), target);
    });
}

StringUtf32 utf32Text(const char16_t* text)
{
    return encoded("Lang::utf32Text", [&] {
        const StringUtf16 source = textOrEmpty(text);
        StringUtf32 target;
        return Platform::Utf32::appendUtf16(source.data(), source.data() + source.size(), target);
    });
}

} // namespace Lang
