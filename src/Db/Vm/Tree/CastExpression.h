#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/Expression.h"

#include <cstdint>
#include <string>

namespace Db::Vm {

// Opcode 1 in its three shapes:
//   a constant, its value in the word (byte 1 0x10 + t, bytes 4-7) or in
//   m_immediate (byte 1 0x30 + t, bytes 4-7 zero);
//   a cast of an operand to a target type (byte 1 the operand's type);
//   a register load, made by the compiler (byte 1 0x20 + t, byte 7 the
//   register).
// The 16-bit operand is the target type t in every shape.
//
// Constructors given a type above typeF throw Lang::Exception "Bad Type Cast
// Instruction". The integer kind of a constant is chosen by the overload, so
// callers pass exact types (int64_t is long here; long long is ambiguous).
class CastExpression : public Expression {
public:
    // 32-bit constants: i keeps v, u its bits, f v as single precision.
    CastExpression(std::int32_t value, std::uint8_t type);
    CastExpression(std::uint32_t value, std::uint8_t type);
    // i keeps the value truncated toward zero to 32 bits, u the low 32 bits of
    // its truncation to 64 bits, f the value.
    CastExpression(float value, std::uint8_t type);
    // 64-bit constants: i and u keep the value, f it converted to double.
    CastExpression(std::int64_t value, std::uint8_t type);
    CastExpression(std::uint64_t value, std::uint8_t type);
    // i and u keep the value truncated toward zero to 64 bits, f the value.
    CastExpression(double value, std::uint8_t type);

    // A cast of operand, which must not be null, to type.
    CastExpression(const ExpressionPointer& operand, std::uint8_t type);

    struct RegisterLoad {};

    // A load of register into a value of type; read is the read it stands
    // for, whose text it prints and whose shape it has.
    CastExpression(RegisterLoad, std::uint8_t reg, std::uint8_t type, ReadKey read);

    // The target type.
    std::uint8_t getType() const override;
    std::ostream& print(std::ostream& stream) const override;
    // 0 for a constant, a register load and a narrowing cast; otherwise the
    // operand's, since a widening cast prints as its operand alone.
    std::int32_t precedence() const override;
    // The operand's for a widening cast, as its precedence.
    bool closesItsText() const override;

    void writeShape(std::string& shape) const override;
    ExpressionPointer copy() const override;
    void forEachOperand(const std::function<void(ExpressionPointer&)>& visit) override;

    void compile(std::vector<Word>& words, RegisterMap& registers) override;
    void collectDependencies(DependencyMap& parent) override;
    ExpressionPointer rewrite(RegisterMap& registers, SharedReads& shared) override;
    ExpressionPointer repairMoves(MoveRepair& repair) override;

    // A load of the register that holds read, of the type of the node
    // shared holds for it; the register is allocated when new.
    static ExpressionPointer registerLoad(RegisterMap& registers, const SharedReads& shared, const ReadKey& read);

    const Word& word() const { return m_word; }
    std::uint64_t immediate() const { return m_immediate; }
    const ExpressionPointer& operand() const { return m_operand; }

private:
    // A constant of type with its 32-bit (or, when wide, 64-bit) value.
    CastExpression(std::uint8_t type, bool wide, std::uint32_t value32, std::uint64_t value64);

    bool isCast() const { return m_operand.get() != nullptr; }

    Word m_word;                  // the instruction
    std::uint64_t m_immediate{0}; // the 64-bit immediate, read by the word's type
    ExpressionPointer m_operand;  // null for a constant and a register load
    ReadKey m_read;               // the read a register load stands for; empty otherwise
};

LANG_TYPE_NAME(CastExpression, "class Db::Vm::CastExpression")

} // namespace Db::Vm
