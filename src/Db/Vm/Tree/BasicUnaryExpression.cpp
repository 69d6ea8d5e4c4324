/*
 * Handles an operation with one operand, which is either a child node or a constant stored in the
 * instruction. A null m_operand marks the constant form, and the tree passes test it before going
 * down. collectDependencies fills m_dependencies, which rewrite then opens as a scope, so it has
 * to run first. rewrite and repairMoves return the node that the parent must store in this one's
 * place. compile comes last and emits the operand's words before the operator's.
 */
#include "Db/Vm/Tree/BasicUnaryExpression.h"

#include "Db/Vm/Code/ConstantPrinter.h"
#include "Db/Vm/Code/Immediates.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Db/Vm/Tree/SharedReads.h"

#include <bit>
#include <ostream>
#include <utility>

namespace Db::Vm {

namespace {

// The 64-bit constructors leave value32 out, so bytes 4-7 stay zero and the value travels in
// m_immediate.
Word immediateWord(std::uint8_t opcode, std::uint8_t control, std::uint32_t value32 = 0)
{
    return Word::instruction(opcode, control, 0, value32);
}

} // namespace

// compile does not refresh this type, so whatever later replaces m_operand must yield the same
// one.
BasicUnaryExpression::BasicUnaryExpression(std::uint8_t opcode, const ExpressionPointer& operand)
    : m_word(Word::instruction(opcode, operand->getType())), m_operand(operand)
{
}

BasicUnaryExpression::BasicUnaryExpression(std::uint8_t opcode, std::int32_t value)
    : m_word(immediateWord(opcode, immediateBit + typeI, static_cast<std::uint32_t>(value)))
{
}

BasicUnaryExpression::BasicUnaryExpression(std::uint8_t opcode, std::uint32_t value)
    : m_word(immediateWord(opcode, immediateBit + typeU, value))
{
}

// The word holds the float's bit pattern, not a converted number: 1.0f is stored as 0x3F800000.
BasicUnaryExpression::BasicUnaryExpression(std::uint8_t opcode, float value)
    : m_word(immediateWord(opcode, immediateBit + typeF, std::bit_cast<std::uint32_t>(value)))
{
}

BasicUnaryExpression::BasicUnaryExpression(std::uint8_t opcode, std::int64_t value)
    : m_word(immediateWord(opcode, 0x30 + typeI)), m_immediate(static_cast<std::uint64_t>(value))
{
}

BasicUnaryExpression::BasicUnaryExpression(std::uint8_t opcode, std::uint64_t value)
    : m_word(immediateWord(opcode, 0x30 + typeU)), m_immediate(value)
{
}

BasicUnaryExpression::BasicUnaryExpression(std::uint8_t opcode, double value)
    : m_word(immediateWord(opcode, 0x30 + typeF)), m_immediate(bitsOf(value))
{
}

std::uint8_t BasicUnaryExpression::getType() const
{
    // "!" over a double immediate keeps byte 1 at 0x32, by which the operand is read, while the
    // parent sees i.
    return m_word.opcode() == static_cast<std::uint8_t>(Opcode::logicalNot) ? typeI : m_word.operandType();
}

std::int32_t BasicUnaryExpression::precedence() const { return precedenceOf(m_word.opcode()); }

std::ostream& BasicUnaryExpression::print(std::ostream& stream) const
{
    stream << opcodeName(m_word.opcode()) << " ";
    if (m_operand.get() == nullptr) {
        // "~" extends a signed 32-bit immediate with zeros, so its text is
        // the unsigned number of those bits.
        Word asRead = m_word;
        // Byte 1 goes from 0x10 to 0x11 in the copy alone, so -1 prints as 4294967295 and the
        // instruction stays signed.
        if (m_word.opcode() == static_cast<std::uint8_t>(Opcode::complement) && m_word.form() == formImm &&
            m_word.operandType() == typeI)
            asRead.bytes[1] = immediateBit + typeU;
        return printConstant(stream, asRead, m_immediate);
    }
    // Equal precedence counts too, so a "-" over another "-" shows the inner one in parentheses.
    if (m_operand->precedence() >= precedence())
        return m_operand->print(stream << "(") << ")";
    return m_operand->print(stream);
}

void BasicUnaryExpression::collectDependencies(DependencyMap& parent)
{
    // Emptied first, so that collecting again does not add to what an earlier pass left.
    m_dependencies.clear();
    if (!m_operand)
        return;
    m_operand->collectDependencies(m_dependencies);
    m_dependencies.mergeInto(parent);
}

ExpressionPointer BasicUnaryExpression::rewrite(RegisterMap& registers, SharedReads& shared)
{
    ExpressionPointer result = planMoves(registers);
    if (m_operand) {
        // The scope ends with this block, so it covers the operand's rewrite and nothing after it.
        const SharedReads::Scope scope(shared, m_dependencies);
        m_operand = m_operand->rewrite(registers, shared);
    }
    return result;
}

void BasicUnaryExpression::compile(std::vector<Word>& words, RegisterMap& registers)
{
    if (m_operand)
        m_operand->compile(words, registers);
    words.push_back(m_word);
    // The register bit 0x20 is also set in the 64-bit immediate forms: 0x32 takes a second word
    // for its value, 0x12 does not.
    if (!m_operand && (m_word.bytes[1] & registerBit) != 0)
        words.push_back(Word::ofBits(m_immediate));
}

ExpressionPointer BasicUnaryExpression::repairMoves(MoveRepair& repair)
{
    MoveRepair::Scope scope(repair, *this);
    if (m_operand)
        m_operand = m_operand->repairMoves(repair);
    return scope.finish();
}

void BasicUnaryExpression::writeShape(std::string& shape) const
{
    appendShape(shape, 'u', m_word, m_immediate);
    // m_operand is passed on even when null, as it is for an immediate.
    appendOperandShape(shape, m_operand);
}

void BasicUnaryExpression::forEachOperand(const std::function<void(ExpressionPointer&)>& visit)
{
    if (m_operand)
        visit(m_operand);
}

} // namespace Db::Vm
