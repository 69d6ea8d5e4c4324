#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/Expression.h"

#include <cstdint>

namespace Db::Vm {

// A binary operation (opcodes 5-9, 11-15, 17-24) over two nodes or over a
// left node and an immediate right operand. Built through BinaryExpression<N>,
// BooleanExpression<N>, AndLExpression and OrLExpression.
//
// Two nodes are promoted to their common type, which is the word's, form 0.
// With an immediate, the word's type and the stored value follow the left
// operand's type t:
//   signed 32-bit     i: 0x10; u: 0x11; f: 0x12, as single precision
//   unsigned 32-bit   i, u: 0x11; f: 0x12, as single precision
//   signed 64-bit     i: 0x30; u: 0x31; f: 0x32, as double
//   unsigned 64-bit   i, u: 0x31; f: 0x32, as double
//   single precision  0x12, the left operand first cast to f
//   double            0x32, the left operand first cast to f
// In the integer cases the left operand is used as it is: an i operand with an
// unsigned immediate is read as u.
class BasicBinaryExpression : public Expression {
public:
    // The word's type.
    std::uint8_t getType() const override;
    // Left, " ", opcode name, " ", right or the constant; an operand that binds
    // no tighter than this node is put in parentheses. While it prints, the
    // stream's format is plain decimal (hexadecimal, show base and upper case
    // for the bitwise opcodes), width 0, precision 6, fill blank; the earlier
    // format is restored afterwards, also when printing throws.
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
    const ExpressionPointer& left() const { return m_left; }
    const ExpressionPointer& right() const { return m_right; }

protected:
    // Both must be set.
    BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, const ExpressionPointer& right);
    // left must be set.
    BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, std::int32_t value);
    BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, std::uint32_t value);
    BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, float value);
    BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, std::int64_t value);
    BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, std::uint64_t value);
    BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, double value);

private:
    // "&&" and "||".
    bool isShortCircuit() const;

    // A short-circuit's left operand, rewritten as a first rewrite and then
    // again from every register unplanned.
    void rewriteLeft(RegisterMap& registers, SharedReads& shared);

    // Sets the word of an immediate form.
    void setImmediate(std::uint8_t opcode, std::uint8_t control, std::uint32_t value32, std::uint64_t value64);

    ExpressionPointer m_left;     // never null once built
    ExpressionPointer m_right;    // null when the right operand is an immediate
    Word m_word{};                // the instruction
    std::uint64_t m_immediate{0}; // the 64-bit immediate, read by the word's type
    bool m_leftSettled = false;    // a short-circuit's left operand has had both rewrites
    bool m_leftEndsActive = false; // the register flags its second rewrite left
};

LANG_TYPE_NAME(BasicBinaryExpression, "class Db::Vm::BasicBinaryExpression")

} // namespace Db::Vm
