#include "Legacy/LegacyTableReader.h"

#include "Legacy/LegacyReport.h"
#include "Xtl/Format.h"

namespace LegacyReading {

const char* shownName(const char* displayName)
{
    return displayName == nullptr || *displayName == '\0' ? "?" : displayName;
}

void reportInvalidFileName(cDB2StatusLog* sink, const char* displayName)
{
    reportLegacy(sink, Xtl::format("DB [%s] Invalid file name", displayName), LegacyLevel::error);
}

// A line is shown up to a zero byte it holds.
void reportParsingError(cDB2StatusLog* sink, const char* displayName, std::uint32_t line, const Lang::String& text)
{
    reportLegacy(sink, Xtl::format("DB [%s] Parsing error, line %u (%s)", displayName, line, text.c_str()),
                 LegacyLevel::error);
}

void reportDuplicateKey(cDB2StatusLog* sink, const char* displayName, std::uint32_t line, const Lang::String& text)
{
    reportLegacy(sink, Xtl::format("DB [%s] Duplicate key, line %u (%s)", displayName, line, text.c_str()),
                 LegacyLevel::warning);
}

bool runsLinesTogether(const Lang::String& line)
{
    // A CR that closes a quoted value (`"text\r"`) is the value's own; one
    // followed by anything else starts what was meant as the next line.
    for (std::size_t at = line.find('\r'); at != Lang::String::npos; at = line.find('\r', at + 1)) {
        if (at + 1 < line.size() && line[at + 1] != '"')
            return true;
    }
    return false;
}

void reportNotes(cDB2StatusLog* sink, const char* displayName, std::uint32_t line, const Lang::String& text,
                 const LineNotes& notes)
{
    if (notes.emptyField)
        reportLegacy(sink, Xtl::format("DB [%s] Empty field, line %u (%s)", displayName, line, text.c_str()),
                     LegacyLevel::warning);
    if (notes.carriageReturn)
        reportLegacy(sink,
                     Xtl::format("DB [%s] Carriage return inside line %u (%s)", displayName, line, text.c_str()),
                     LegacyLevel::warning);
    // What the row keeps comes before the line, so that a cut line leaves it.
    if (notes.invalidNumber && notes.readAs.empty())
        reportLegacy(sink, Xtl::format("DB [%s] Invalid number, line %u (%s)", displayName, line, text.c_str()),
                     LegacyLevel::warning);
    else if (notes.invalidNumber)
        reportLegacy(sink,
                     Xtl::format("DB [%s] Invalid number, line %u, %s (%s)", displayName, line, notes.readAs.c_str(),
                                 text.c_str()),
                     LegacyLevel::warning);
}

} // namespace LegacyReading
