#include "Db/Vm/Code/ConstantPrinter.h"

#include "Db/Vm/Code/Immediates.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ios>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>

namespace Db::Vm {

namespace {

// Decimal exponents from which general notation switches to an exponent.
constexpr int firstExponentAbove = 15;
constexpr int lastExponentBelow = -5;

// The shortest text that reads back as value in its own width (double or
// float), in general notation: the exponent form below 1e-4 and from 1e15,
// a digit after the point unless fifteen come before it, and an exponent of
// at least two digits with its sign ("2.0", "0.1", "1.0e+20", "1.25e-05"). The texts are the
// compiler's keys for shared reads, so two values never share one. Where 15
// significant digits already read back exactly the text is the one they give.
template <class Real>
std::string realText(Real value)
{
    // The number formatter's texts for the values it does not format.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char shortest[64];
    const std::to_chars_result result =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    if (result.ec != std::errc())
        return "NaN";
    // "-d.ddde+XX": the sign, the significant digits and the exponent.
    const std::string scientific(shortest, result.ptr);
    const std::size_t exponentAt = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < exponentAt; ++i)
        if (scientific[i] != '.')
            digits += scientific[i];
    const int exponent = std::atoi(scientific.c_str() + exponentAt + 1);

    std::string text = negative ? "-" : "";
    if (exponent <= lastExponentBelow || exponent >= firstExponentAbove) {
        text += digits[0];
        text += '.';
        text += digits.size() > 1 ? digits.substr(1) : "0";
        const int magnitude = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10)
            text += '0';
        return text + std::to_string(magnitude);
    }
    if (exponent < 0)
        return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    // Fifteen whole digits leave no place for a fraction digit.
    if (digits.size() <= whole)
        return text + digits + std::string(whole - digits.size(), '0') + (exponent + 1 < firstExponentAbove ? ".0" : ".");
    return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

// A signed 32-bit number in the stream's format. In hexadecimal or octal the
// stream writes a negative number's 32 bits, which formula text reads as a
// positive 64-bit number; a minus sign before the magnitude reads back as the
// number itself.
std::ostream& printSigned32(std::ostream& stream, std::int32_t value)
{
    const std::ios_base::fmtflags base = stream.flags() & std::ios_base::basefield;
    if (value >= 0 || base == std::ios_base::dec || base == std::ios_base::fmtflags{})
        return stream << value;
    std::ostringstream magnitude;
    magnitude.imbue(stream.getloc());
    magnitude.flags(stream.flags());
    magnitude << 0u - static_cast<std::uint32_t>(value);
    // One insertion, so that a width pads the whole text.
    std::string text(1, '-');
    text += magnitude.str();
    return stream << text;
}

} // namespace

std::ostream& printConstant(std::ostream& stream, Word word, std::uint64_t immediate)
{
    const bool wide = word.form() == formImm64;
    switch (word.operandType()) {
    case typeU:
        if (wide)
            return stream << immediate << "UI64";
        return stream << word.operand32();
    case typeF:
        if (wide)
            return stream << realText(realOf(immediate));
        return stream << realText(std::bit_cast<float>(word.operand32())) << 'f';
    default:
        if (wide)
            return stream << signedOf(immediate) << "I64";
        return printSigned32(stream, static_cast<std::int32_t>(word.operand32()));
    }
}

} // namespace Db::Vm
