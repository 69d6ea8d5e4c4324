#include "Variant/TextForms.h"

#include "Lang/Exception.h"
#include "Lang/Platform/ToWide.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"
#include "Lang/Throw.h"
#include "Variant/AtomType.h"
#include "Xtl/BasicOstringStream.h"
#include "Xtl/StreamInsert.h"

#include <ios>
#include <stdexcept>
#include <string>

namespace Lang {

namespace {

// A text-mode stream of Text's encoding in the default format with boolalpha.
template <class Text>
class TextFormStream : public Xtl::BasicOstringStream<typename AtomType<Text>::Encoding> {
public:
    TextFormStream() { this->setf(std::ios_base::boolalpha); }
    Text text() const
    {
        auto written = this->str();
        return Text(written.data(), written.size());
    }
};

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

template <class Text>
Text truthText(bool value)
{
    TextFormStream<Text> stream;
    Xtl::insertBool(stream, value);
    return stream.text();
}

template <class Text>
Text signedText(std::int64_t value)
{
    TextFormStream<Text> stream;
    stream.insertInt64(value);
    return stream.text();
}

template <class Text>
Text unsignedText(std::uint64_t value)
{
    TextFormStream<Text> stream;
    stream.insertUint64(value);
    return stream.text();
}

template <class Text>
Text realText(double value)
{
    TextFormStream<Text> stream;
    stream.insertDouble(value);
    return stream.text();
}

template <class Text>
Text unitsText(const typename Text::value_type* units, std::size_t count)
{
    TextFormStream<Text> stream;
    Xtl::insertText(stream, units, count);
    return stream.text();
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
