#pragma once

#include "Db/Vm/Tree/Expression.h"

#include <cstdint>

namespace Db::Vm {

// condition ? then : else. The branches are promoted to their common type;
// the condition keeps its own.
class IfThenElseExpression : public Expression {
public:
    // Both branches must be set.
    IfThenElseExpression(const ExpressionPointer& condition, const ExpressionPointer& thenBranch,
                         const ExpressionPointer& elseBranch);

    // The branches' common type.
    std::uint8_t getType() const override;
    // condition " ? " then " : " else. The operator groups to the right: the
    // condition is put in parentheses when it binds no tighter than 12 and
    // does not close its text; the branches never are.
    std::ostream& print(std::ostream& stream) const override;
    // 12.
    std::int32_t precedence() const override;

    void writeShape(std::string& shape) const override;
    ExpressionPointer copy() const override;
    void forEachOperand(const std::function<void(ExpressionPointer&)>& visit) override;

    void compile(std::vector<Word>& words, RegisterMap& registers) override;
    void collectDependencies(DependencyMap& parent) override;
    ExpressionPointer rewrite(RegisterMap& registers, SharedReads& shared) override;
    ExpressionPointer repairMoves(MoveRepair& repair) override;

    const ExpressionPointer& condition() const { return m_condition; }
    const ExpressionPointer& thenBranch() const { return m_then; }
    const ExpressionPointer& elseBranch() const { return m_else; }

private:
    ExpressionPointer m_condition; // the value tested
    ExpressionPointer m_then;      // the value when the condition is not zero
    ExpressionPointer m_else;      // the value when it is zero
    std::uint8_t m_type;           // the branches' common type
    DependencyMap m_thenDependencies; // the reads of the then branch
    DependencyMap m_elseDependencies; // the reads of the else branch
    DependencyMap m_allDependencies;  // the node's own map once counted
};

LANG_TYPE_NAME(IfThenElseExpression, "class Db::Vm::IfThenElseExpression")

} // namespace Db::Vm
