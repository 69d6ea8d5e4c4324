/*
 * Holds the constant table of built-in functions and runs one by its id. The id is both the index
 * into the table and the case in the dispatcher, so the two must be changed together. Arguments
 * and result share one array, with the result written over the first argument.
 */
#include "Db/Vm/FunctionIdEnumerationTraits.h"

#include "Db/Vm/FunctionId.h"
#include "Db/Vm/Word.h"
#include "Lang/OutOfRangeException.h"
#include "Lang/Throw.h"

#include <cmath>

namespace Db::Vm {

namespace {

// Shared by the entries, which only point to them; static storage keeps those pointers valid.
constexpr std::uint8_t oneDouble[1] = {typeF};
constexpr std::uint8_t twoDoubles[2] = {typeF, typeF};

constexpr FunctionIdEnumerationTraits::FunctionInfo functions[FunctionIdEnumerationTraits::count] = {
    {0, "log10", typeF, 1, oneDouble}, {1, "pow", typeF, 2, twoDoubles}, {2, "sqrt", typeF, 1, oneDouble},
    {3, "min", typeF, 2, twoDoubles},  {4, "max", typeF, 2, twoDoubles}, {5, "log", typeF, 1, oneDouble},
    {6, "sin", typeF, 1, oneDouble},   {7, "cos", typeF, 1, oneDouble},  {8, "tan", typeF, 1, oneDouble},
    {9, "asin", typeF, 1, oneDouble},  {10, "acos", typeF, 1, oneDouble}, {11, "atan", typeF, 1, oneDouble},
};

// Evaluated at compile time: an entry with three arguments would stop the build, before it could
// overrun buffers sized by maxArgumentCount.
constexpr bool argumentCountsFit()
{
    for (const auto& function : functions) {
        if (function.argumentCount > FunctionIdEnumerationTraits::maxArgumentCount)
            return false;
    }
    return true;
}
static_assert(argumentCountsFit());

} // namespace

const FunctionIdEnumerationTraits::FunctionInfo* FunctionIdEnumerationTraits::table() { return functions; }

void FunctionIdEnumerationTraits::call(FunctionId id, double* arguments)
{
    // Checked before arguments is read, so a bad id leaves it unchanged.
    if (!FunctionId::isValid(id))
        LANG_THROW("Db::Vm::FunctionIdEnumerationTraits::call",
                   Lang::OutOfRangeException("functionId", static_cast<std::uint32_t>(id.value())));
    // arguments[1] is read only in the two-argument cases, as one-argument callers need not supply
    // it.
    const double a = arguments[0];
    switch (id.value()) {
    case 0: arguments[0] = std::log10(a); break;
    case 1: arguments[0] = std::pow(a, arguments[1]); break;
    case 2: arguments[0] = std::sqrt(a); break;
    // Written as comparisons: with a NaN either way the first argument wins,
    // which std::fmin and std::fmax do not give.
    case 3: arguments[0] = a > arguments[1] ? arguments[1] : a; break;
    // With a NaN the comparison is false and a is kept: max(NaN, 1) gives NaN, max(1, NaN) gives
    // 1.
    case 4: arguments[0] = arguments[1] > a ? arguments[1] : a; break;
    case 5: arguments[0] = std::log(a); break;
    case 6: arguments[0] = std::sin(a); break;
    case 7: arguments[0] = std::cos(a); break;
    case 8: arguments[0] = std::tan(a); break;
    case 9: arguments[0] = std::asin(a); break;
    case 10: arguments[0] = std::acos(a); break;
    case 11: arguments[0] = std::atan(a); break;
    }
}

} // namespace Db::Vm
