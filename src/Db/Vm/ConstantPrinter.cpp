#include "Db/Vm/ConstantPrinter.h"

#include "Db/Vm/Immediates.h"

#include <cmath>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

namespace Db::Vm {

namespace {

// The text of a double, with the trailing zeros of the fraction removed but
// one kept after the point; an exponent is left whole, since trimming it
// would change the value.
std::string realText(double value)
{
    // The number formatter's texts for the values it does not format.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.setf(std::ios_base::showpoint);
    text.precision(15);
    text << value;
    std::string digits = text.str();
    const std::size_t exponentAt = digits.find_first_of("eE");
    const std::string exponent = exponentAt == std::string::npos ? std::string() : digits.substr(exponentAt);
    digits.resize(digits.size() - exponent.size());
    while (digits.size() > 1 && digits.back() == '0' && digits[digits.size() - 2] != '.')
        digits.pop_back();
    return digits + exponent;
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
        return stream << realText(widened(word.operand32())) << 'f';
    default:
        if (wide)
            return stream << signedOf(immediate) << "I64";
        return stream << static_cast<std::int32_t>(word.operand32());
    }
}

} // namespace Db::Vm
