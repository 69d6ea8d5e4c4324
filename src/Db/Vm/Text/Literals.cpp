#include "Db/Vm/Text/Literals.h"

#include "Lang/FloatNarrowing.h"

#include <cstdint>
#include <cstring>

namespace Db::Vm {

namespace {

// A digit's value, or radix (no digit) for anything else.
unsigned digitValue(char c, unsigned radix) noexcept
{
    unsigned value = radix;
    if (c >= '0' && c <= '9')
        value = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
        value = static_cast<unsigned>(c - 'a') + 10;
    else if (c >= 'A' && c <= 'F')
        value = static_cast<unsigned>(c - 'A') + 10;
    return value < radix ? value : radix;
}

// The digits of a literal in its radix, modulo 2^64; wide tells whether the
// number itself needed more than 64 bits.
struct Digits {
    std::uint64_t low = 0; // the number's low 64 bits
    bool wide = false;     // the number is 2^64 or more
};

Digits readDigits(const char* text, unsigned radix) noexcept
{
    if (radix == 16)
        text += 2;
    Digits digits;
    for (unsigned d; (d = digitValue(*text, radix)) < radix; ++text) {
        if (digits.low > (UINT64_MAX - d) / radix)
            digits.wide = true;
        digits.low = digits.low * radix + d;
    }
    return digits;
}

} // namespace

Lang::Atom integerLiteral(const char* text, unsigned radix)
{
    const bool isUnsigned = std::strpbrk(text, "uU") != nullptr;
    const Digits digits = readDigits(text, radix);
    const std::uint64_t limit = isUnsigned ? UINT32_MAX : INT32_MAX;
    const Lang::Atom literal(text);
    // The C-notation reading of a literal that fits 32 bits is its number.
    if (!digits.wide && digits.low <= limit)
        return literal.convert(isUnsigned ? Lang::Atom::Uint32 : Lang::Atom::Int32);
    Lang::Atom value;
    if (isUnsigned)
        value.setUint64(digits.low);
    else
        value.setInt64(static_cast<std::int64_t>(digits.low));
    return value;
}

Lang::Atom floatingLiteral(const char* text, bool hasPoint)
{
    const Lang::Atom literal(text);
    bool isFloat = std::strpbrk(text, "fF") != nullptr;
    if (!isFloat && hasPoint) {
        const double value = literal.getDouble();
        isFloat = static_cast<double>(Lang::narrowToFloat(value)) == value;
    }
    return literal.convert(isFloat ? Lang::Atom::Float : Lang::Atom::Double);
}

} // namespace Db::Vm

namespace Db::Vm {

namespace {

// The byte an escape stands for, the backslash behind text; text moves past
// the escape.
unsigned escapedByte(const char*& text) noexcept
{
    const char c = *text;
    if (c == '\0')
        return 0;
    ++text;
    switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    case 'x': {
        unsigned value = 0;
        for (unsigned digit; (digit = digitValue(*text, 16)) < 16; ++text)
            value = ((value << 4) | digit) & 0xFF;
        return value;
    }
    default:
        break;
    }
    if (c < '0' || c > '7')
        return static_cast<unsigned char>(c); // \\ \' \" \? and any other character stand for themselves
    unsigned value = static_cast<unsigned>(c - '0');
    for (int more = 0; more < 2 && *text >= '0' && *text <= '7'; ++more, ++text)
        value = value * 8 + static_cast<unsigned>(*text - '0');
    return value & 0xFF;
}

} // namespace

std::int32_t characterLiteral(const char* text)
{
    if (text == nullptr)
        return 0;
    const bool wide = *text == 'L';
    if (wide)
        ++text;
    if (*text == '\'')
        ++text;
    unsigned byte = 0;
    if (*text == '\\') {
        ++text;
        byte = escapedByte(text);
    } else if (*text != '\'') {
        byte = static_cast<unsigned char>(*text);
    }
    return wide ? static_cast<std::int32_t>(byte) : static_cast<std::int32_t>(static_cast<signed char>(byte));
}

} // namespace Db::Vm
