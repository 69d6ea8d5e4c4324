#include "Legacy/LegacyTextDecoding.h"

#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf8.h"
#include "Lang/Platform/Windows1252.h"

#include <algorithm>

namespace {

enum class Form { narrow, utf8, littleEndian, bigEndian };

// The mark an editor may write at the start of UTF-8 text.
constexpr char utf8Mark[] = "\xEF\xBB\xBF";
constexpr std::size_t utf8MarkSize = sizeof utf8Mark - 1;

// How the bytes are encoded, and how many bytes of mark come before the text.
Form formOf(const std::string& bytes, std::size_t& markSize)
{
    markSize = 0;
    if (bytes.compare(0, utf8MarkSize, utf8Mark) == 0) {
        markSize = utf8MarkSize;
        return Form::utf8;
    }
    if (bytes.size() % 2 != 0 || bytes.empty())
        return Form::narrow;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    markSize = 2;
    if (byte(0) == 0xFF && byte(1) == 0xFE)
        return Form::littleEndian;
    if (byte(0) == 0xFE && byte(1) == 0xFF)
        return Form::bigEndian;
    markSize = 0;
    const std::size_t sample = std::min<std::size_t>(bytes.size(), 128);
    std::size_t zerosAtOdd = 0;
    for (std::size_t at = 0; at < sample; at += 2) {
        if (byte(at) == 0)
            return Form::narrow;
        if (byte(at + 1) == 0)
            ++zerosAtOdd;
    }
    return zerosAtOdd * 2 > sample / 2 ? Form::littleEndian : Form::narrow; // more than half of the odd bytes
}

void appendNarrow(Lang::String& text, Lang::Platform::CodePoint c)
{
    char encoded[Lang::Platform::Windows1252::maxUnits];
    text.append(encoded, Lang::Platform::Windows1252::toStorage(c, encoded, encoded + sizeof encoded));
}

// A byte that starts no UTF-8 sequence is taken as the narrow character it
// is: text saved by another editor after the mark keeps its characters.
Lang::String narrowOfUtf8(const std::string& bytes, std::size_t first)
{
    Lang::String text;
    text.reserve(bytes.size() - first);
    const char* const end = bytes.data() + bytes.size();
    for (const char* at = bytes.data() + first; at < end;) {
        const char* const start = at;
        const Lang::Platform::CodePoint c = Lang::Platform::Utf8::toChar(at, end);
        if (c < 0)
            text.push_back(*start);
        else
            appendNarrow(text, c);
    }
    return text;
}

Lang::String narrowOfUtf16(const std::string& bytes, std::size_t first, bool bigEndian)
{
    Lang::StringUtf16 units;
    units.reserve((bytes.size() - first) / 2);
    for (std::size_t at = first; at + 1 < bytes.size(); at += 2) {
        const auto low = static_cast<unsigned char>(bytes[bigEndian ? at + 1 : at]);
        const auto high = static_cast<unsigned char>(bytes[bigEndian ? at : at + 1]);
        units.push_back(static_cast<char16_t>(low | (high << 8)));
    }
    Lang::String text;
    text.reserve(units.size());
    const char16_t* const end = units.data() + units.size();
    for (const char16_t* at = units.data(); at < end;) {
        if (Lang::Platform::Utf16::storageUsed(at, end) == 0) {
            text.push_back('\0');
            ++at;
            continue;
        }
        appendNarrow(text, Lang::Platform::Utf16::toChar(at, end));
    }
    return text;
}

} // namespace

Lang::String decodeLegacyText(std::string bytes)
{
    std::size_t markSize = 0;
    switch (formOf(bytes, markSize)) {
    case Form::utf8:
        return narrowOfUtf8(bytes, markSize);
    case Form::littleEndian:
        return narrowOfUtf16(bytes, markSize, false);
    case Form::bigEndian:
        return narrowOfUtf16(bytes, markSize, true);
    case Form::narrow:
        break;
    }
    // Narrow text has no mark and is the bytes themselves: a file of 8 MiB
    // is not copied again.
    return bytes;
}
