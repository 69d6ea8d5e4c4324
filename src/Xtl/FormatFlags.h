#pragma once

// The format flags of a FormatSpec record, in the system's own numbering,
// and their counterparts among the standard stream format flags.

#include <cstdint>
#include <ios>

namespace Xtl {

enum FormatFlag : std::uint32_t {
    SkipWhitespace = 0x0001,
    UnitBuffered = 0x0002,
    UpperCase = 0x0004,
    ShowBase = 0x0008,
    ShowPoint = 0x0010,
    ShowPositive = 0x0020,
    AlignLeft = 0x0040,
    AlignRight = 0x0080,
    AlignInternal = 0x0100,
    Decimal = 0x0200,
    Octal = 0x0400,
    Hexadecimal = 0x0800,
    Scientific = 0x1000,
    Fixed = 0x2000,
    BoolAsWords = 0x4000,
};

// The standard flags that the low 16 bits of flags name; other bits are ignored.
std::ios_base::fmtflags toStreamFlags(std::uint32_t flags);

// The system's numbering of the standard flags.
std::uint32_t fromStreamFlags(std::ios_base::fmtflags flags);

} // namespace Xtl
