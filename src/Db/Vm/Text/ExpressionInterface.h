#pragma once

#include "Db/Vm/Text/Location.h"
#include "Variant/Atom.h"

namespace Db {

// What the formula parser calls as it recognises the constructs of one text,
// operands always before their operator, so that an implementer sees the
// formula in postfix order. An operation without arguments works on what the
// earlier calls built. Every operation does nothing unless overridden.
//
// The order of the operations is fixed: it is the order of the interface's
// slots. Objects are never deleted through this interface.
class ExpressionInterface {
public:
    // A syntax error or full stacks: the message and the last token's location.
    virtual void onError(const Db::Vm::Location& /*location*/, const char* /*message*/) {}
    virtual void onAddExpression() {}
    virtual void onAddressOfExpression() {}
    // A case before the last one of a switch, with its INTEGER label.
    virtual void onCaseList(const Lang::Atom& /*caseValue*/) {}
    // The built-in functions have operations of their own that the parser
    // never calls; a call by name comes as onFunctionCall.
    virtual void onArcCosine() {}
    virtual void onArcSine() {}
    virtual void onArcTangent() {}
    virtual void onAndExpression() {}
    virtual void onComplementExpression() {}
    virtual void onOrExpression() {}
    virtual void onXorExpression() {}
    // The last case of a switch without a default, with its INTEGER label.
    virtual void onCaseStatement(const Lang::Atom& /*caseValue*/) {}
    // The type name written in the cast; Empty for "()".
    virtual void onCastExpression(const Lang::Atom& /*typeName*/) {}
    virtual void onCharacterConstant(const Lang::Atom& /*value*/) {}
    virtual void onConditionalExpression() {}
    virtual void onCosine() {}
    virtual void onDefaultCaseStatement() {}
    virtual void onDefinedExpression() {}
    virtual void onIndirectionExpression() {}
    virtual void onDivideExpression() {}
    virtual void onEqualExpression() {}
    virtual void onFloatingConstant(const Lang::Atom& /*value*/) {}
    // The function's name and the Int32 count of the arguments written.
    virtual void onFunctionCall(const Lang::Atom& /*name*/, const Lang::Atom& /*argumentCount*/) {}
    virtual void onGetArrayFieldExpression() {}
    // A field of what the earlier calls built; name without quotes.
    virtual void onGetFieldExpression(const Lang::Atom& /*name*/) {}
    virtual void onGetFieldParentExpression() {}
    virtual void onGetFieldIndexExpression() {}
    virtual void onGetFieldCountExpression() {}
    // A field of the formula's own record; name without quotes.
    virtual void onGetThisFieldExpression(const Lang::Atom& /*name*/) {}
    virtual void onGetThisFieldParentExpression() {}
    virtual void onGetThisIndexExpression() {}
    virtual void onGetThisCountExpression() {}
    // The two names of "left.right", quotes removed.
    virtual void onEnumOrGlobalValue(const Lang::Atom& /*left*/, const Lang::Atom& /*right*/) {}
    virtual void onGreaterEqualExpression() {}
    virtual void onGreaterExpression() {}
    virtual void onIntegerConstant(const Lang::Atom& /*value*/) {}
    virtual void onLessEqualExpression() {}
    virtual void onLessExpression() {}
    virtual void onLog10() {}
    virtual void onLogicalAndExpression() {}
    virtual void onNotExpression() {}
    virtual void onLogicalOrExpression() {}
    virtual void onModuloExpression() {}
    virtual void onMultiplyExpression() {}
    virtual void onNegateExpression() {}
    virtual void onNotEqualExpression() {}
    virtual void onParenthesizedExpression() {}
    virtual void onUnaryPlusExpression() {}
    virtual void onPow() {}
    virtual void onSqrt() {}
    virtual void onShiftLeftExpression() {}
    virtual void onShiftRightExpression() {}
    // Between the calls for the left and the right operand of "&&" and "||".
    virtual void onLogicalAndOperator() {}
    virtual void onLogicalOrOperator() {}
    virtual void onSine() {}
    virtual void onSizeofExpression() {}
    virtual void onSizeofTypeExpression() {}
    // A name used as a type: in a cast, in sizeof (...) and after defined.
    virtual void onTypeName(const Lang::Atom& /*name*/) {}
    virtual void onSubtractExpression() {}
    virtual void onSwitchExpression() {}
    virtual void onTangent() {}

protected:
    ~ExpressionInterface() = default;
};

} // namespace Db
