#pragma once

#include "Db/Vm/Tree/BooleanExpression.h"

namespace Db::Vm {

// "&&": the right operand runs only when the left one is not zero.
class AndLExpression : public BooleanExpression<23> {
public:
    using BooleanExpression<23>::BooleanExpression;

    ExpressionPointer copy() const override { return Rc::Heap<AndLExpression>::create(*this); }
};

LANG_TYPE_NAME(AndLExpression, "class Db::Vm::AndLExpression")

} // namespace Db::Vm
