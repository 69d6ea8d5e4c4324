#include "Platform/HostFileName.h"

#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf8.h"
#include "Lang/Throw.h"

namespace Platform {

namespace {

using Lang::Platform::CodePoint;

// The code point of the UTF-8 sequence at text[at], moving at past it; -1
// for a malformed, overlong or surrogate sequence or one beyond U+10FFFF.
CodePoint decodeUtf8(const std::string& text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    std::size_t continuation;
    CodePoint value;
    CodePoint minimum;
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        return -1;
    }
    for (; continuation > 0; --continuation) {
        if (at >= text.size())
            return -1;
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80)
            return -1;
        ++at;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > Lang::Platform::maxCodePoint || (value >= 0xD800 && value <= 0xDFFF))
        return -1;
    return value;
}

} // namespace

std::string hostFileName(const Lang::StringUtf16& pathText)
{
    std::string name = hostText(pathText);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

std::string hostText(const Lang::StringUtf16& text)
{
    std::string result;
    result.reserve(text.size());
    const char16_t* const end = text.data() + text.size();
    for (const char16_t* at = text.data(); at < end;) {
        char encoded[Lang::Platform::Utf8::maxUnits];
        char* encodedEnd =
            Lang::Platform::Utf8::toStorage(Lang::Platform::Utf16::toChar(at, end), encoded, encoded + sizeof encoded);
        result.append(encoded, encodedEnd);
    }
    return result;
}

Lang::StringUtf16 hostNameText(const std::string& hostName)
{
    Lang::StringUtf16 text;
    text.reserve(hostName.size());
    for (std::size_t at = 0; at < hostName.size();) {
        const CodePoint c = decodeUtf8(hostName, at);
        if (c < 0)
            LANG_THROW("Platform::hostNameText", Lang::Exception("Host file name is not valid UTF-8"));
        char16_t units[Lang::Platform::Utf16::maxUnits];
        char16_t* unitsEnd = Lang::Platform::Utf16::toStorage(c, units, units + Lang::Platform::Utf16::maxUnits);
        text.append(units, unitsEnd);
    }
    return text;
}

} // namespace Platform
