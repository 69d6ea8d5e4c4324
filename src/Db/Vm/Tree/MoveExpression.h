#pragma once

#include "Db/Vm/Tree/Expression.h"

namespace Db::Vm {

// Made by the compiler around a node with moves: runs the moves of the body,
// each storing a read into its register, and then the body. Otherwise it is
// its body: type, text and precedence.
class MoveExpression : public Expression {
public:
    // body must not be null.
    explicit MoveExpression(const ExpressionPointer& body);

    std::uint8_t getType() const override;
    std::ostream& print(std::ostream& stream) const override;
    std::int32_t precedence() const override;
    bool closesItsText() const override;

    // The body's moves, each after the moves whose registers its code loads
    // and otherwise in the order of their texts, then the body's code.
    void writeShape(std::string& shape) const override;
    ExpressionPointer copy() const override;
    void forEachOperand(const std::function<void(ExpressionPointer&)>& visit) override;

    void compile(std::vector<Word>& words, RegisterMap& registers) override;
    void collectDependencies(DependencyMap& parent) override;
    // The body rewritten afresh; this node is dropped.
    ExpressionPointer rewrite(RegisterMap& registers, SharedReads& shared) override;
    ExpressionPointer repairMoves(MoveRepair& repair) override;

    const ExpressionPointer& body() const { return m_body; }

private:
    ExpressionPointer m_body; // the node whose moves run first
};

LANG_TYPE_NAME(MoveExpression, "class Db::Vm::MoveExpression")

} // namespace Db::Vm
