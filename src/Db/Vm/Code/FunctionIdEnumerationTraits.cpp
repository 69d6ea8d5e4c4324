/*
 * Computes a built-in function in place: the id picks a case, and the result replaces the first
 * argument. The case numbers repeat the order of the table, so a reordered or added entry needs
 * the same change here. A compile-time check holds the table to its argument limit.
 */
#include "Db/Vm/Code/FunctionIdEnumerationTraits.h"

#include "Db/Vm/Code/FunctionId.h"
#include "Db/Vm/Code/Word.h"
#include "Lang/OutOfRangeException.h"
#include "Lang/Throw.h"

#include <cmath>

namespace Db::Vm {

namespace {

constexpr bool argumentCountsFit()
{
    for (const auto& function : FunctionIdEnumerationTraits::functions) {
        if (function.argumentCount > FunctionIdEnumerationTraits::maxArgumentCount)
            return false;
    }
    return true;
}
static_assert(argumentCountsFit());

} // namespace

void FunctionIdEnumerationTraits::call(FunctionId id, double* arguments)
{
    if (!FunctionId::isValid(id))
        LANG_THROW("Db::Vm::FunctionIdEnumerationTraits::call",
                   Lang::OutOfRangeException("functionId", static_cast<std::uint32_t>(id.value())));
    // Read before the result overwrites it. The second argument is touched only in cases 1, 3 and
    // 4, so the others need just one double.
    const double a = arguments[0];
    switch (id.value()) {
    case 0: arguments[0] = std::log10(a); break;
    case 1: arguments[0] = std::pow(a, arguments[1]); break;
    case 2: arguments[0] = std::sqrt(a); break;
    case 3: arguments[0] = minimum(a, arguments[1]); break;
    case 4: arguments[0] = maximum(a, arguments[1]); break;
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
