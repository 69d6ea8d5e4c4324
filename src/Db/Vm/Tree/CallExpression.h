#pragma once

#include "Db/Vm/Code/FunctionId.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/Expression.h"

#include <cstdint>
#include <vector>

namespace Db::Vm {

// A call of a built-in function (opcode 30, byte 1 0x10 + the result type,
// the function id in the 32-bit operand).
class CallExpression : public Expression {
public:
    // Appends first and then second, each when not null. REQUIRES: function is
    // one of the table's.
    explicit CallExpression(FunctionId function, const ExpressionPointer& first = nullptr,
                            const ExpressionPointer& second = nullptr);

    // Appends argument, cast to the type the function takes at its position.
    // An argument beyond the function's count throws Lang::Exception "Too many
    // arguments to function " and the name; the arguments are unchanged.
    void appendArgument(const ExpressionPointer& argument);

    FunctionId getFunctionId() const;

    // The function's result type; f for an id outside the table.
    std::uint8_t getType() const override;
    // The name, "(", the arguments separated by ", ", ")".
    std::ostream& print(std::ostream& stream) const override;
    // 0.
    std::int32_t precedence() const override;

    void writeShape(std::string& shape) const override;
    ExpressionPointer copy() const override;
    void forEachOperand(const std::function<void(ExpressionPointer&)>& visit) override;

    void compile(std::vector<Word>& words, RegisterMap& registers) override;
    void collectDependencies(DependencyMap& parent) override;
    ExpressionPointer rewrite(RegisterMap& registers, SharedReads& shared) override;
    ExpressionPointer repairMoves(MoveRepair& repair) override;

    const Word& word() const { return m_word; }
    const std::vector<ExpressionPointer>& arguments() const { return m_arguments; }

private:
    Word m_word;                               // the instruction
    std::vector<ExpressionPointer> m_arguments; // in call order
};

LANG_TYPE_NAME(CallExpression, "class Db::Vm::CallExpression")

} // namespace Db::Vm
