#pragma once

#include "Db/Vm/Code/Word.h"
#include "Lang/TypeName.h"

#include <cstdint>
#include <string>

namespace Db::Vm {

class FunctionId;

// The table of the twelve built-in functions a formula can call, and their
// dispatcher.
struct FunctionIdEnumerationTraits {
    // One read-only entry per function, in id order.
    struct FunctionInfo {
        std::uint32_t id;                 // equal to the entry's index
        const char* name;                 // as formula text writes it
        std::uint8_t resultType;          // operand type of the result
        std::uint32_t argumentCount;      // number of arguments
        const std::uint8_t* argumentTypes; // argumentCount operand types

        friend std::string typeNameOf(Lang::TypeTag<FunctionInfo>)
        {
            return "struct Db::Vm::FunctionIdEnumerationTraits::FunctionInfo";
        }
    };

    // Number of entries.
    static constexpr std::uint32_t count = 12;

    // The most arguments a function takes.
    static constexpr std::uint32_t maxArgumentCount = 2;

    // The entries, count of them, in id order.
    static constexpr std::uint8_t oneDouble[1] = {typeF};
    static constexpr std::uint8_t twoDoubles[2] = {typeF, typeF};
    static constexpr FunctionInfo functions[count] = {
        {0, "log10", typeF, 1, oneDouble}, {1, "pow", typeF, 2, twoDoubles}, {2, "sqrt", typeF, 1, oneDouble},
        {3, "min", typeF, 2, twoDoubles},  {4, "max", typeF, 2, twoDoubles}, {5, "log", typeF, 1, oneDouble},
        {6, "sin", typeF, 1, oneDouble},   {7, "cos", typeF, 1, oneDouble},  {8, "tan", typeF, 1, oneDouble},
        {9, "asin", typeF, 1, oneDouble},  {10, "acos", typeF, 1, oneDouble}, {11, "atan", typeF, 1, oneDouble},
    };

    // The entries; inline, as every call looks its function up.
    static const FunctionInfo* table() { return functions; }

    // REQUIRES: arguments points to the function's argumentCount doubles,
    // first argument first. Writes the result over the first argument and
    // changes nothing else. Domain errors give what the runtime gives (a NaN
    // or an infinity). An id outside the table throws
    // Lang::OutOfRangeException "functionId (id) out of range", arguments
    // unchanged.
    static void call(FunctionId id, double* arguments);

    // min and max as call gives them: written as comparisons, so that with a
    // NaN either way the first argument wins, which std::fmin and std::fmax
    // do not give.
    static double minimum(double a, double b) { return a > b ? b : a; }
    static double maximum(double a, double b) { return b > a ? b : a; }
};

} // namespace Db::Vm
