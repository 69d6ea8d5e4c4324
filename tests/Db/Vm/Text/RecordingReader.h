/*
 * Turns the parser's callbacks into text that tests can compare. Each callback but onError builds
 * one string from its own name and arguments and passes it to record, which appends it to calls;
 * log joins them. Errors go to their own list, so a log stays free of them. Nothing here clears
 * the lists, so a reader used for a second parse adds to the first one's entries.
 */
#pragma once

// A parser callback interface that writes down every call it gets.

#include "Db/Vm/Text/ExpressionInterface.h"
#include "Db/Vm/Text/TokenText.h"

#include <string>
#include <vector>

namespace Testing {

class RecordingReader : public Db::ExpressionInterface {
public:
    std::vector<std::string> calls;  // every call but onError, with its arguments
    std::vector<std::string> errors; // each onError's message
    Db::Vm::Location errorLocation{}; // the location of the last onError

    // The calls joined by blanks.
    std::string log() const
    {
        // The blank goes in front of each call but the first, which is told by out still being
        // empty.
        std::string out;
        for (const std::string& call : calls)
            out += (out.empty() ? "" : " ") + call;
        return out;
    }

    // Does not go through record, so an overriding record sees no errors. The message is copied
    // into a string and does not depend on the parser's buffer afterwards; the location is
    // overwritten by each new error.
    void onError(const Db::Vm::Location& location, const char* message) override
    {
        errors.push_back(message);
        errorLocation = location;
    }
    void onAddExpression() override { record("onAddExpression"); }
    void onAddressOfExpression() override { record("onAddressOfExpression"); }
    // A case with another case or a default after it; the last case of a switch without default
    // comes as onCaseStatement instead.
    void onCaseList(const Lang::Atom& caseValue) override { record("onCaseList(" + Testing::describeValue(caseValue) + ")"); }
    void onArcCosine() override { record("onArcCosine"); }
    void onArcSine() override { record("onArcSine"); }
    void onArcTangent() override { record("onArcTangent"); }
    void onAndExpression() override { record("onAndExpression"); }
    void onComplementExpression() override { record("onComplementExpression"); }
    void onOrExpression() override { record("onOrExpression"); }
    void onXorExpression() override { record("onXorExpression"); }
    void onCaseStatement(const Lang::Atom& caseValue) override { record("onCaseStatement(" + Testing::describeValue(caseValue) + ")"); }
    // The value need not be text: the cast "() .x" gives one that describeValue prints as kind -1.
    void onCastExpression(const Lang::Atom& typeName) override { record("onCastExpression(" + Testing::describeValue(typeName) + ")"); }
    void onCharacterConstant(const Lang::Atom& value) override { record("onCharacterConstant(" + Testing::describeValue(value) + ")"); }
    void onConditionalExpression() override { record("onConditionalExpression"); }
    void onCosine() override { record("onCosine"); }
    void onDefaultCaseStatement() override { record("onDefaultCaseStatement"); }
    void onDefinedExpression() override { record("onDefinedExpression"); }
    void onIndirectionExpression() override { record("onIndirectionExpression"); }
    void onDivideExpression() override { record("onDivideExpression"); }
    void onEqualExpression() override { record("onEqualExpression"); }
    void onFloatingConstant(const Lang::Atom& value) override { record("onFloatingConstant(" + Testing::describeValue(value) + ")"); }
    // The count tells how many operands reported before belong to this function: f(1, 2, 3) logs
    // its three constants first, then onFunctionCall("f", Int32 3).
    void onFunctionCall(const Lang::Atom& name, const Lang::Atom& argumentCount) override { record("onFunctionCall(" + Testing::describeValue(name) + ", " + Testing::describeValue(argumentCount) + ")"); }
    void onGetArrayFieldExpression() override { record("onGetArrayFieldExpression"); }
    void onGetFieldExpression(const Lang::Atom& name) override { record("onGetFieldExpression(" + Testing::describeValue(name) + ")"); }
    void onGetFieldParentExpression() override { record("onGetFieldParentExpression"); }
    void onGetFieldIndexExpression() override { record("onGetFieldIndexExpression"); }
    void onGetFieldCountExpression() override { record("onGetFieldCountExpression"); }
    // The This forms begin a path and the others continue it: ".^.^" gives
    // onGetThisFieldParentExpression, then onGetFieldParentExpression.
    void onGetThisFieldExpression(const Lang::Atom& name) override { record("onGetThisFieldExpression(" + Testing::describeValue(name) + ")"); }
    void onGetThisFieldParentExpression() override { record("onGetThisFieldParentExpression"); }
    void onGetThisIndexExpression() override { record("onGetThisIndexExpression"); }
    void onGetThisCountExpression() override { record("onGetThisCountExpression"); }
    void onEnumOrGlobalValue(const Lang::Atom& left, const Lang::Atom& right) override { record("onEnumOrGlobalValue(" + Testing::describeValue(left) + ", " + Testing::describeValue(right) + ")"); }
    void onGreaterEqualExpression() override { record("onGreaterEqualExpression"); }
    void onGreaterExpression() override { record("onGreaterExpression"); }
    void onIntegerConstant(const Lang::Atom& value) override { record("onIntegerConstant(" + Testing::describeValue(value) + ")"); }
    void onLessEqualExpression() override { record("onLessEqualExpression"); }
    void onLessExpression() override { record("onLessExpression"); }
    void onLog10() override { record("onLog10"); }
    void onLogicalAndExpression() override { record("onLogicalAndExpression"); }
    // Reported for "!", while onComplementExpression is reported for "~".
    void onNotExpression() override { record("onNotExpression"); }
    void onLogicalOrExpression() override { record("onLogicalOrExpression"); }
    void onModuloExpression() override { record("onModuloExpression"); }
    void onMultiplyExpression() override { record("onMultiplyExpression"); }
    void onNegateExpression() override { record("onNegateExpression"); }
    void onNotEqualExpression() override { record("onNotEqualExpression"); }
    void onParenthesizedExpression() override { record("onParenthesizedExpression"); }
    void onUnaryPlusExpression() override { record("onUnaryPlusExpression"); }
    void onPow() override { record("onPow"); }
    void onSqrt() override { record("onSqrt"); }
    void onShiftLeftExpression() override { record("onShiftLeftExpression"); }
    void onShiftRightExpression() override { record("onShiftRightExpression"); }
    // Comes after the left operand and before the right one; onLogicalAndExpression follows when
    // both are done.
    void onLogicalAndOperator() override { record("onLogicalAndOperator"); }
    void onLogicalOrOperator() override { record("onLogicalOrOperator"); }
    void onSine() override { record("onSine"); }
    void onSizeofExpression() override { record("onSizeofExpression"); }
    void onSizeofTypeExpression() override { record("onSizeofTypeExpression"); }
    // Logged for a cast, for defined and for sizeof with a parenthesized name; in a cast it comes
    // before the operand.
    void onTypeName(const Lang::Atom& name) override { record("onTypeName(" + Testing::describeValue(name) + ")"); }
    void onSubtractExpression() override { record("onSubtractExpression"); }
    void onSwitchExpression() override { record("onSwitchExpression"); }
    void onTangent() override { record("onTangent"); }

protected:
    // The one place through which calls reach the list, virtual so that a derived reader can act
    // on a call or refuse it by its text. It takes the string by value and moves it, so the text
    // built by a callback is not copied again.
    virtual void record(std::string call) { calls.push_back(std::move(call)); }
};

} // namespace Testing
