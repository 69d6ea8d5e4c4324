/*
 * Implements one opcode in three roles: a constant converted when it is built, a conversion of an
 * operand at run time, and a load of a register that holds an earlier read. A set m_operand marks
 * the conversion, and the word's form tells the other two apart. The target type sits in the
 * 16-bit operand in all three, so getType needs no case distinction. The dependency pass must come
 * before rewrite, and compile settles the source type last, because the passes in between may
 * replace the operand.
 */
#include "Db/Vm/Tree/CastExpression.h"

#include "Db/Vm/Code/ConstantPrinter.h"
#include "Db/Vm/Code/Immediates.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/OperandTypeName.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Db/Vm/Tree/SharedReads.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Lang/Truncation.h"
#include "Rc/Heap.h"

#include <bit>
#include <ostream>
#include <utility>

namespace Db::Vm {

namespace {

constexpr std::uint8_t castOpcode = static_cast<std::uint8_t>(Opcode::cast);

// Runs while the word is being built, so a bad type leaves no node behind. The types are i 0, u 1
// and f 2, so 3 is the first one refused.
std::uint8_t checkedType(std::uint8_t type)
{
    if (type > typeF)
        LANG_THROW(Lang::memberName<CastExpression>("CastExpression"), Lang::Exception("Bad Type Cast Instruction"));
    return type;
}

std::uint32_t singleBits(float value) { return std::bit_cast<std::uint32_t>(value); }

} // namespace

// The value that the width does not use is stored as 0. A wide f gets byte 1 0x32 with its bits in
// m_immediate, a narrow one 0x12 with them in the word.
CastExpression::CastExpression(std::uint8_t type, bool wide, std::uint32_t value32, std::uint64_t value64)
    : m_word(Word::instruction(castOpcode, static_cast<std::uint8_t>((wide ? 0x30 : immediateBit) + checkedType(type)),
                               type, wide ? 0 : value32)),
      m_immediate(wide ? value64 : 0)
{
}

// The target type decides the bits: 3 is kept as 3 for i and u, but as 0x40400000 for f.
CastExpression::CastExpression(std::int32_t value, std::uint8_t type)
    : CastExpression(type, false,
                     type == typeF ? singleBits(static_cast<float>(value)) : static_cast<std::uint32_t>(value), 0)
{
}

CastExpression::CastExpression(std::uint32_t value, std::uint8_t type)
    : CastExpression(type, false, type == typeF ? singleBits(static_cast<float>(value)) : value, 0)
{
}

// u goes through 64 bits so that values above the signed 32-bit range survive: 3000000000.0f gives
// 0xB2D05E00. A negative value wraps, so -1.0f gives 0xFFFFFFFF.
CastExpression::CastExpression(float value, std::uint8_t type)
    : CastExpression(type, false,
                     type == typeF   ? singleBits(value)
                     : type == typeU ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(Lang::truncateToInt64(value)))
                                     : static_cast<std::uint32_t>(Lang::truncateToInt32(value)),
                     0)
{
}

// Conversion to double rounds beyond 53 bits: 9007199254740993 becomes 9007199254740992.
CastExpression::CastExpression(std::int64_t value, std::uint8_t type)
    : CastExpression(type, true, 0, type == typeF ? bitsOf(static_cast<double>(value)) : static_cast<std::uint64_t>(value))
{
}

CastExpression::CastExpression(std::uint64_t value, std::uint8_t type)
    : CastExpression(type, true, 0, type == typeF ? bitsOf(static_cast<double>(value)) : value)
{
}

// i and u share the signed truncation, so -1.5 as u is stored as 0xFFFFFFFFFFFFFFFF.
CastExpression::CastExpression(double value, std::uint8_t type)
    : CastExpression(type, true, 0,
                     type == typeF ? bitsOf(value) : static_cast<std::uint64_t>(Lang::truncateToInt64(value)))
{
}

CastExpression::CastExpression(const ExpressionPointer& operand, std::uint8_t type)
    : m_word(Word::instruction(castOpcode, operand->getType(), checkedType(type))), m_operand(operand)
{
}

// The shift puts the register in byte 7, where repairMoves reads it back: register 5 gives
// 0x05000000. Widening reg first keeps the shift unsigned.
CastExpression::CastExpression(RegisterLoad, std::uint8_t reg, std::uint8_t type, ReadKey read)
    : m_word(Word::instruction(castOpcode, static_cast<std::uint8_t>(registerBit + checkedType(type)), type,
                               std::uint32_t{reg} << 24)),
      m_read(std::move(read))
{
}

std::uint8_t CastExpression::getType() const { return static_cast<std::uint8_t>(m_word.operand16()); }

std::int32_t CastExpression::precedence() const
{
    // isCast must be tested first, since the last line follows m_operand.
    if (!isCast() || m_word.operandType() > getType())
        return 0;
    return m_operand->precedence();
}

bool CastExpression::closesItsText() const
{
    return isCast() && m_word.operandType() <= getType() && m_operand->closesItsText();
}

std::ostream& CastExpression::print(std::ostream& stream) const
{
    // A register load has no operand either, so it must be caught before the constant case. It
    // prints the read it replaced, so the text does not show the register.
    if (m_word.form() == formRegister)
        return stream << m_read.text();
    if (!isCast())
        return printConstant(stream, m_word, m_immediate);
    // Types compare by number: f to i (2 > 0) prints the type name and parentheses, i to f prints
    // the operand alone.
    if (m_word.operandType() > getType()) {
        stream << "(";
        printOperandTypeName(stream, getType()) << ")(";
        return m_operand->print(stream) << ")";
    }
    return m_operand->print(stream);
}

ExpressionPointer CastExpression::registerLoad(RegisterMap& registers, const SharedReads& shared,
                                               const ReadKey& read)
{
    // The number is cut to eight bits below; Compiler::compile refuses a formula with too many
    // registers before it emits words.
    const std::int32_t reg = registers.allocate(read);
    // shared must already hold a node for read, because its type becomes the type of the load.
    const ExpressionPointer held = shared.heldExpression(read);
    return Rc::Heap<CastExpression>::create(RegisterLoad{}, static_cast<std::uint8_t>(reg), held->getType(), read);
}

void CastExpression::writeShape(std::string& shape) const
{
    // Takes the shape of the read, without the register number, so moving a read into a register
    // does not change its shape.
    if (m_word.form() == formRegister) {
        shape += m_read.shape();
        return;
    }
    if (!isCast()) {
        appendShape(shape, 'k', m_word, m_immediate);
        return;
    }
    // Compiling sets byte 1 to the operand's type, which the operand's shape
    // holds.
    Word target = m_word;
    target.bytes[1] = 0;
    appendShape(shape, 'c', target);
    m_operand->writeShape(shape);
}

ExpressionPointer CastExpression::copy() const { return Rc::Heap<CastExpression>::create(*this); }

void CastExpression::forEachOperand(const std::function<void(ExpressionPointer&)>& visit)
{
    if (m_operand)
        visit(m_operand);
}

void CastExpression::collectDependencies(DependencyMap& parent)
{
    m_dependencies.clear();
    // A constant and a register load add nothing to the parent's map.
    if (!isCast())
        return;
    m_operand->collectDependencies(m_dependencies);
    m_dependencies.mergeInto(parent);
}

ExpressionPointer CastExpression::rewrite(RegisterMap& registers, SharedReads& shared)
{
    ExpressionPointer result = planMoves(registers);
    if (isCast()) {
        const SharedReads::Scope scope(shared, m_dependencies);
        m_operand = m_operand->rewrite(registers, shared);
    }
    return result;
}

void CastExpression::compile(std::vector<Word>& words, RegisterMap& registers)
{
    if (!isCast()) {
        words.push_back(m_word);
        // A 64-bit constant takes two words, the instruction and then the raw value; a register
        // load takes one.
        if (m_word.form() == formImm64)
            words.push_back(Word::ofBits(m_immediate));
        return;
    }
    m_operand->compile(words, registers);
    // Asked again here because rewrite and repairMoves may have put another node in m_operand.
    m_word.bytes[1] = m_operand->getType();
    // A cast to the type the operand already has emits no word of its own.
    if (m_word.operandType() != getType())
        words.push_back(m_word);
}

ExpressionPointer CastExpression::repairMoves(MoveRepair& repair)
{
    MoveRepair::Scope scope(repair, *this);
    // A load reports its register to the repair within this node's scope; a constant has nothing
    // to report.
    if (isCast())
        m_operand = m_operand->repairMoves(repair);
    else if (m_word.form() == formRegister)
        repair.load(m_word.bytes[7]);
    return scope.finish();
}

} // namespace Db::Vm
