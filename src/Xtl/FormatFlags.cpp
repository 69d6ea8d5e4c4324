/*
 * Translates format flags between the system's own bit numbering and the standard stream flags,
 * using one table read in either direction. A bit without a row in the table is dropped.
 */
#include "Xtl/FormatFlags.h"

namespace Xtl {

namespace {

struct FlagPair {
    std::uint32_t own;
    std::ios_base::fmtflags standard;
};

// Each row pairs a single own bit with a single standard flag, so a plain AND tests it: 0x0804
// becomes hex | uppercase, and translating that back gives 0x0804 again.
const FlagPair flagPairs[] = {
    {SkipWhitespace, std::ios_base::skipws}, {UnitBuffered, std::ios_base::unitbuf},
    {UpperCase, std::ios_base::uppercase},   {ShowBase, std::ios_base::showbase},
    {ShowPoint, std::ios_base::showpoint},   {ShowPositive, std::ios_base::showpos},
    {AlignLeft, std::ios_base::left},        {AlignRight, std::ios_base::right},
    {AlignInternal, std::ios_base::internal}, {Decimal, std::ios_base::dec},
    {Octal, std::ios_base::oct},             {Hexadecimal, std::ios_base::hex},
    {Scientific, std::ios_base::scientific}, {Fixed, std::ios_base::fixed},
    {BoolAsWords, std::ios_base::boolalpha},
};

} // namespace

std::ios_base::fmtflags toStreamFlags(std::uint32_t flags)
{
    std::ios_base::fmtflags result{};
    for (const FlagPair& pair : flagPairs)
        if (flags & pair.own)
            result |= pair.standard;
    return result;
}

std::uint32_t fromStreamFlags(std::ios_base::fmtflags flags)
{
    std::uint32_t result = 0;
    for (const FlagPair& pair : flagPairs)
        if (flags & pair.standard)
            result |= pair.own;
    return result;
}

} // namespace Xtl
