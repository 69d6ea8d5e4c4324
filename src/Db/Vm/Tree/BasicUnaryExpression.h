#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/Expression.h"

#include <cstdint>

namespace Db::Vm {

// A unary operation (opcodes 2 "-", 3 "++", 4 "--", 10 "~", 16 "!") over an
// operand node (byte 1 the operand's type) or over an immediate, whose kind
// alone sets the type: signed 32-bit 0x10, unsigned 32-bit 0x11, single
// precision 0x12 (bytes 4-7), signed 64-bit 0x30, unsigned 64-bit 0x31,
// double 0x32 (m_immediate). Built through UnaryExpression<N>, which says
// which immediates an opcode takes.
class BasicUnaryExpression : public Expression {
public:
    // i for "!", otherwise the word's type.
    std::uint8_t getType() const override;
    // Opcode name, " ", the operand (in parentheses when it binds no tighter
    // than this node) or the constant.
    std::ostream& print(std::ostream& stream) const override;
    std::int32_t precedence() const override;

    void writeShape(std::string& shape) const override;
    void forEachOperand(const std::function<void(ExpressionPointer&)>& visit) override;

    void compile(std::vector<Word>& words, RegisterMap& registers) override;
    void collectDependencies(DependencyMap& parent) override;
    ExpressionPointer rewrite(RegisterMap& registers, SharedReads& shared) override;
    ExpressionPointer repairMoves(MoveRepair& repair) override;

    const Word& word() const { return m_word; }
    std::uint64_t immediate() const { return m_immediate; }
    const ExpressionPointer& operand() const { return m_operand; }

protected:
    // operand must not be null.
    BasicUnaryExpression(std::uint8_t opcode, const ExpressionPointer& operand);
    BasicUnaryExpression(std::uint8_t opcode, std::int32_t value);
    BasicUnaryExpression(std::uint8_t opcode, std::uint32_t value);
    BasicUnaryExpression(std::uint8_t opcode, float value);
    BasicUnaryExpression(std::uint8_t opcode, std::int64_t value);
    BasicUnaryExpression(std::uint8_t opcode, std::uint64_t value);
    BasicUnaryExpression(std::uint8_t opcode, double value);

private:
    Word m_word;                  // the instruction
    std::uint64_t m_immediate{0}; // the 64-bit immediate, read by the word's type
    ExpressionPointer m_operand;  // null when the operand is an immediate
};

LANG_TYPE_NAME(BasicUnaryExpression, "class Db::Vm::BasicUnaryExpression")

} // namespace Db::Vm
