#pragma once

// Short builders of expression trees without a database, and the hex text of
// words, for the expression and compiler tests.

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/Expression.h"
#include "Db/Vm/Tree/GetFieldExpression.h"
#include "Rc/Heap.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace Testing {

using Db::Vm::ExpressionPointer;

// A field read of the current record, no database.
inline ExpressionPointer field(std::int32_t id, std::uint8_t type = Db::Vm::typeI,
                               const ExpressionPointer& object = nullptr, const ExpressionPointer& index = nullptr)
{
    return Rc::Heap<Db::Vm::GetFieldExpression>::create(nullptr, id, type, object, index);
}

// A constant of its own type.
template <class T>
ExpressionPointer constant(T value, std::uint8_t type)
{
    return Rc::Heap<Db::Vm::CastExpression>::create(value, type);
}
inline ExpressionPointer constI(std::int32_t value) { return constant(value, Db::Vm::typeI); }

template <class T, class... Args>
ExpressionPointer make(Args&&... args)
{
    return Rc::Heap<T>::create(std::forward<Args>(args)...);
}

inline std::string text(const ExpressionPointer& expression)
{
    std::ostringstream stream;
    expression->print(stream);
    return stream.str();
}

// "01 10 00 00 05 00 00 00", words separated by ", ".
inline std::string hex(const std::vector<Db::Vm::Word>& words)
{
    std::string result;
    for (const Db::Vm::Word& word : words) {
        if (!result.empty())
            result += ", ";
        for (int i = 0; i < 8; ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", word.bytes[i]);
            result += byte;
        }
    }
    return result;
}

} // namespace Testing
