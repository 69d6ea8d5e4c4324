/*
 * Reports a row that could not be turned into a line, logged at level 2.
 */
#include "Legacy/LegacyTableWriter.h"

#include "Xtl/Format.h"

namespace LegacyWriting {

void reportConversionError(cDB2StatusLog* sink, const char* displayName, std::uint32_t row)
{
    if (sink != nullptr)
        sink->log(Xtl::format("DB [%s] Conversion error, line %u", displayName, row), 2);
}

} // namespace LegacyWriting
