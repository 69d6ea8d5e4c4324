#include "ImportVelkDb/ParseNumber.h"

#include "Lang/NumberParser.h"

namespace ImportVelkDb {

std::int64_t parseNumber(const char* text)
{
    // The unsigned reading of nothing has every bit set: -1 when signed.
    return static_cast<std::int64_t>(Lang::parseNumber(text));
}

} // namespace ImportVelkDb
