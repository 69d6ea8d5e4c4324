#include "Db/Vm/Literals.h"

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
