#pragma once

#include "Db/Vm/Tree/BooleanExpression.h"

namespace Db::Vm {

// "||": the right operand runs only when the left one is zero.
class OrLExpression : public BooleanExpression<24> {
public:
    using BooleanExpression<24>::BooleanExpression;

    ExpressionPointer copy() const override { return Rc::Heap<OrLExpression>::create(*this); }
};

LANG_TYPE_NAME(OrLExpression, "class Db::Vm::OrLExpression")

} // namespace Db::Vm
