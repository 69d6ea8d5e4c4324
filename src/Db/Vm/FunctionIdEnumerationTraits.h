#pragma once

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

    // The entries, count of them.
    static const FunctionInfo* table();

    // REQUIRES: arguments points to the function's argumentCount doubles,
    // first argument first. Writes the result over the first argument and
    // changes nothing else. Domain errors give what the runtime gives (a NaN
    // or an infinity). An id outside the table throws
    // Lang::OutOfRangeException "functionId (id) out of range", arguments
    // unchanged.
    static void call(FunctionId id, double* arguments);
};

} // namespace Db::Vm
