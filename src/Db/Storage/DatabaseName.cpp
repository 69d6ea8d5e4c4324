/*
 * Cuts the stem of the file name out of a path and narrows it from UTF-16 into the fixed-size name
 * field.
 */
#include "Db/Storage/DatabaseName.h"

#include "Lang/Platform/Windows1252.h"

#include <string>

namespace Db {

NameText databaseName(const System::Path& path)
{
    const Lang::StringUtf16& text = path.str();
    constexpr std::size_t none = Lang::StringUtf16::npos;
    const std::size_t separator = text.rfind(System::Win32::PathTraits::separator);
    const std::size_t start = separator == none ? 0 : separator + 1;
    const std::size_t dot = text.rfind(u'.');
    std::size_t end = text.size();
    // With start 7 and the last '.' at 4, end becomes 7, so the range is empty.
    if (dot != none)
        end = dot >= start && dot >= path.rootLength() ? dot : start;
    Lang::String narrow;
    Lang::Platform::Windows1252::appendUtf16(text.data() + start, text.data() + end, narrow);
    NameText name;
    name.assign(narrow.data(), narrow.size());
    return name;
}

} // namespace Db
