#include "ImportVelkDb/ConsoleText.h"

#include "Lang/Platform/Recode.h"
#include "Lang/Platform/Utf8.h"
#include "Lang/Platform/Windows1252.h"

#include <algorithm>

namespace ImportVelkDb {

std::string consoleText(const Lang::String& narrow)
{
    std::string text;
    text.reserve(narrow.size());
    return Lang::Platform::appendRecoded<Lang::Platform::Utf8, Lang::Platform::Windows1252>(
        narrow.data(), narrow.data() + narrow.size(), text);
}

Lang::String shownPath(const System::Path& path)
{
    Lang::String text = path.toString();
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

Lang::String namingOutput(const Lang::String& message, const Lang::String& shownOutput)
{
    if (shownOutput.empty() || message.find("\"" + shownOutput + "\"") != Lang::String::npos)
        return message;
    return "Failed to write the output \"" + shownOutput + "\": " + message;
}

} // namespace ImportVelkDb
