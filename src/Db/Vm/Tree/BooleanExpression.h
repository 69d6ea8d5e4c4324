#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/BasicBinaryExpression.h"
#include "Rc/Heap.h"

#include <cstdint>
#include <string>

namespace Db::Vm {

// Comparison N, whose value is a truth value of type i: 17 "==", 18 "<",
// 19 ">", 20 "!=", 21 "<=", 22 ">="; 23 and 24 are the bases of
// AndLExpression and OrLExpression. The word's type is the operands' common
// type, by which the comparison reads them.
template <std::uint8_t N>
class BooleanExpression : public BasicBinaryExpression {
    static_assert(N >= 17 && N <= 24);

public:
    BooleanExpression(const ExpressionPointer& left, const ExpressionPointer& right)
        : BasicBinaryExpression(N, left, right)
    {
    }
    BooleanExpression(const ExpressionPointer& left, std::int32_t value) : BasicBinaryExpression(N, left, value) {}
    BooleanExpression(const ExpressionPointer& left, std::uint32_t value) : BasicBinaryExpression(N, left, value) {}
    BooleanExpression(const ExpressionPointer& left, float value) : BasicBinaryExpression(N, left, value) {}
    BooleanExpression(const ExpressionPointer& left, std::int64_t value) : BasicBinaryExpression(N, left, value) {}
    BooleanExpression(const ExpressionPointer& left, std::uint64_t value) : BasicBinaryExpression(N, left, value) {}
    BooleanExpression(const ExpressionPointer& left, double value) : BasicBinaryExpression(N, left, value) {}

    ExpressionPointer copy() const override { return Rc::Heap<BooleanExpression>::create(*this); }

    // Always i, whatever the operands' type.
    std::uint8_t getType() const override { return typeI; }
};

template <std::uint8_t N>
std::string typeNameOf(Lang::TypeTag<BooleanExpression<N>>)
{
    return "class Db::Vm::BooleanExpression<" + std::to_string(N) + ">";
}

} // namespace Db::Vm
