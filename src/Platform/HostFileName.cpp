/*
 * Converts names between the program's UTF-16 and the host's UTF-8, one code point at a time; the
 * decoder moves the read position on, which ends each loop.
 */
#include "Platform/HostFileName.h"

#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf8.h"
#include "Lang/Throw.h"

namespace Platform {

std::string hostFileName(const Lang::StringUtf16& pathText)
{
    std::string name = hostText(pathText);
    // Bytes of a multi-byte UTF-8 sequence are all 0x80 or above, so a backslash byte is always a
    // whole character.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

std::string hostText(const Lang::StringUtf16& text)
{
    std::string result;
    // Only a first guess: U+20AC is one unit but three bytes, so the string may still grow.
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
    // Enough for valid input: up to three bytes give one unit, four bytes give two.
    text.reserve(hostName.size());
    const char* const end = hostName.data() + hostName.size();
    for (const char* at = hostName.data(); at < end;) {
        const Lang::Platform::CodePoint c = Lang::Platform::Utf8::toChar(at, end);
        if (c < 0)
            LANG_THROW("Platform::hostNameText", Lang::Exception("Host file name is not valid UTF-8"));
        char16_t units[Lang::Platform::Utf16::maxUnits];
        char16_t* unitsEnd = Lang::Platform::Utf16::toStorage(c, units, units + Lang::Platform::Utf16::maxUnits);
        text.append(units, unitsEnd);
    }
    return text;
}

} // namespace Platform
