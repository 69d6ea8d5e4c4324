/*
 * Converts names between UTF-16 and the host's UTF-8, one code point at a time through the Utf16
 * and Utf8 policies.
 */
#include "Lang/Platform/HostFileName.h"

#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf8.h"
#include "Lang/Throw.h"

namespace Lang::Platform {

std::string hostFileName(const Lang::StringUtf16& pathText)
{
    std::string name = hostText(pathText);
    // Safe on the finished UTF-8: multi-byte sequences hold only bytes from 0x80 up, so a byte
    // equal to a backslash is a real one.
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
        if (*at < 0x80) { // ASCII is its own UTF-8
            result.push_back(static_cast<char>(*at++));
            continue;
        }
        char encoded[Utf8::maxUnits];
        char* encodedEnd = Utf8::toStorage(Utf16::toChar(at, end), encoded, encoded + sizeof encoded);
        result.append(encoded, encodedEnd);
    }
    return result;
}

Lang::StringUtf16 hostNameText(const std::string& hostName)
{
    Lang::StringUtf16 text;
    // UTF-16 never takes more units than UTF-8 takes bytes, so this is enough.
    text.reserve(hostName.size());
    const char* const end = hostName.data() + hostName.size();
    for (const char* at = hostName.data(); at < end;) {
        const CodePoint c = Utf8::toChar(at, end);
        // Malformed bytes come back as -1, which must not reach toStorage: that would throw
        // std::invalid_argument instead.
        if (c < 0)
            LANG_THROW("Lang::Platform::hostNameText", Lang::Exception("Host file name is not valid UTF-8"));
        char16_t units[Utf16::maxUnits];
        char16_t* unitsEnd = Utf16::toStorage(c, units, units + Utf16::maxUnits);
        text.append(units, unitsEnd);
    }
    return text;
}

} // namespace Lang::Platform
