#pragma once

// How the legacy database's readers and checks hand a message to a sink.

#include "Legacy/cDB2StatusLog.h"

#include <cstdint>

namespace LegacyLevel {
inline constexpr std::int32_t notice = 0;
inline constexpr std::int32_t warning = 1;
inline constexpr std::int32_t error = 2;
} // namespace LegacyLevel

// Gives text to sink at level; a null sink drops it.
inline void reportLegacy(cDB2StatusLog* sink, const Lang::String& text, std::int32_t level)
{
    if (sink != nullptr)
        sink->log(text, level);
}
