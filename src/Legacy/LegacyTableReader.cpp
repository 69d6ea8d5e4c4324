#include "Legacy/LegacyTableReader.h"

#include "Xtl/Format.h"

namespace LegacyReading {

namespace {

void report(cDB2StatusLog* sink, const Lang::String& text, std::int32_t level)
{
    if (sink != nullptr)
        sink->log(text, level);
}

constexpr std::int32_t warning = 1;
constexpr std::int32_t error = 2;

} // namespace

const char* shownName(const char* displayName)
{
    return displayName == nullptr || *displayName == '\0' ? "?" : displayName;
}

void reportInvalidFileName(cDB2StatusLog* sink, const char* displayName)
{
    report(sink, Xtl::format("DB [%s] Invalid file name", displayName), error);
}

// A line is shown up to a zero byte it holds.
void reportParsingError(cDB2StatusLog* sink, const char* displayName, std::uint32_t line, const Lang::String& text)
{
    report(sink, Xtl::format("DB [%s] Parsing error, line %u (%s)", displayName, line, text.c_str()), error);
}

void reportDuplicateKey(cDB2StatusLog* sink, const char* displayName, std::uint32_t line, const Lang::String& text)
{
    report(sink, Xtl::format("DB [%s] Duplicate key, line %u (%s)", displayName, line, text.c_str()), warning);
}

void reportNotes(cDB2StatusLog* sink, const char* displayName, std::uint32_t line, const Lang::String& text,
                 const LineNotes& notes)
{
    if (notes.emptyField)
        report(sink, Xtl::format("DB [%s] Empty field, line %u (%s)", displayName, line, text.c_str()), warning);
    if (notes.invalidNumber)
        report(sink, Xtl::format("DB [%s] Invalid number, line %u (%s)", displayName, line, text.c_str()), warning);
}

} // namespace LegacyReading
