#include "Db/Vm/Tree/BasicBinaryExpression.h"

#include "Db/Vm/Code/ConstantPrinter.h"
#include "Db/Vm/Code/Immediates.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/Promotion.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Db/Vm/Tree/SharedReads.h"

#include <bit>
#include <ios>
#include <ostream>
#include <utility>

namespace Db::Vm {

namespace {

constexpr std::uint8_t wideBits = immediateBit | registerBit;

std::uint32_t singleBits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Sets a stream's number format for the span of one binary node and puts the
// earlier one back when the node is done.
class NumberFormatScope {
public:
    NumberFormatScope(std::ostream& stream, bool bitwise)
        : m_stream(stream), m_flags(stream.flags()), m_width(stream.width()), m_precision(stream.precision()),
          m_fill(stream.fill())
    {
        stream.flags(bitwise ? std::ios_base::hex | std::ios_base::showbase | std::ios_base::uppercase
                             : std::ios_base::fmtflags{});
        stream.width(0);
        stream.precision(6);
        stream.fill(' ');
    }
    NumberFormatScope(const NumberFormatScope&) = delete;
    NumberFormatScope& operator=(const NumberFormatScope&) = delete;
    ~NumberFormatScope()
    {
        m_stream.flags(m_flags);
        m_stream.width(m_width);
        m_stream.precision(m_precision);
        m_stream.fill(m_fill);
    }

private:
    std::ostream& m_stream;           // the stream whose format is borrowed
    std::ios_base::fmtflags m_flags;  // the earlier flags
    std::streamsize m_width;          // the earlier width
    std::streamsize m_precision;      // the earlier precision
    char m_fill;                      // the earlier fill
};

std::ostream& printOperand(std::ostream& stream, const ExpressionPointer& operand, std::int32_t precedence)
{
    if (operand->precedence() >= precedence)
        return operand->print(stream << "(") << ")";
    return operand->print(stream);
}

} // namespace

BasicBinaryExpression::BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left,
                                             const ExpressionPointer& right)
    : m_left(left), m_right(right)
{
    m_word = Word::instruction(opcode, promote(m_left, m_right));
}

BasicBinaryExpression::BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, std::int32_t value)
    : m_left(left)
{
    const std::uint8_t type = m_left->getType();
    setImmediate(opcode, static_cast<std::uint8_t>(immediateBit + type),
                 type == typeF ? singleBits(static_cast<float>(value)) : static_cast<std::uint32_t>(value), 0);
}

BasicBinaryExpression::BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, std::uint32_t value)
    : m_left(left)
{
    const bool real = m_left->getType() == typeF;
    setImmediate(opcode, immediateBit + (real ? typeF : typeU), real ? singleBits(static_cast<float>(value)) : value,
                 0);
}

BasicBinaryExpression::BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, float value)
    : m_left(castTo(left, typeF))
{
    setImmediate(opcode, immediateBit + typeF, singleBits(value), 0);
}

BasicBinaryExpression::BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, std::int64_t value)
    : m_left(left)
{
    const std::uint8_t type = m_left->getType();
    setImmediate(opcode, static_cast<std::uint8_t>(wideBits + type), 0,
                 type == typeF ? bitsOf(static_cast<double>(value)) : static_cast<std::uint64_t>(value));
}

BasicBinaryExpression::BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, std::uint64_t value)
    : m_left(left)
{
    const bool real = m_left->getType() == typeF;
    setImmediate(opcode, wideBits + (real ? typeF : typeU), 0, real ? bitsOf(static_cast<double>(value)) : value);
}

BasicBinaryExpression::BasicBinaryExpression(std::uint8_t opcode, const ExpressionPointer& left, double value)
    : m_left(castTo(left, typeF))
{
    setImmediate(opcode, wideBits + typeF, 0, bitsOf(value));
}

void BasicBinaryExpression::setImmediate(std::uint8_t opcode, std::uint8_t control, std::uint32_t value32,
                                         std::uint64_t value64)
{
    m_word = Word::instruction(opcode, control, 0, value32);
    m_immediate = value64;
}

std::uint8_t BasicBinaryExpression::getType() const { return m_word.operandType(); }

std::int32_t BasicBinaryExpression::precedence() const { return precedenceOf(m_word.opcode()); }

std::ostream& BasicBinaryExpression::print(std::ostream& stream) const
{
    const NumberFormatScope format(stream, isBitwiseOpcode(m_word.opcode()));
    printOperand(stream, m_left, precedence()) << " " << opcodeName(m_word.opcode()) << " ";
    if (m_right.get() == nullptr)
        return printConstant(stream, m_word, m_immediate);
    return printOperand(stream, m_right, precedence());
}

bool BasicBinaryExpression::isShortCircuit() const
{
    return m_word.opcode() == static_cast<std::uint8_t>(Opcode::logicalAnd) ||
           m_word.opcode() == static_cast<std::uint8_t>(Opcode::logicalOr);
}

void BasicBinaryExpression::collectDependencies(DependencyMap& parent)
{
    m_dependencies.clear();
    m_left->collectDependencies(m_dependencies);
    if (m_right) {
        if (isShortCircuit()) {
            // The right operand may not run.
            DependencyMap right;
            m_right->collectDependencies(right);
            m_dependencies.mergeConditional(right);
        } else {
            m_right->collectDependencies(m_dependencies);
        }
    }
    m_dependencies.mergeInto(parent);
}

ExpressionPointer BasicBinaryExpression::rewrite(RegisterMap& registers, SharedReads& shared)
{
    ExpressionPointer result = planMoves(registers);
    const SharedReads::Scope scope(shared, m_dependencies);
    if (!isShortCircuit()) {
        m_left = m_left->rewrite(registers, shared);
        if (m_right)
            m_right = m_right->rewrite(registers, shared);
        return result;
    }
    rewriteLeft(registers, shared);
    if (m_right) {
        m_right = m_right->rewrite(registers, shared);
        registers.activateAll();
    }
    return result;
}

void BasicBinaryExpression::rewriteLeft(RegisterMap& registers, SharedReads& shared)
{
    // A rewrite from every register unplanned gives the same tree and moves
    // each time it runs on what it gave, and one from flags that are all
    // alike plans no move it would not. So once both rewrites are done, a
    // later rewrite of this node (an enclosing "&&" or "||" rewrites its
    // left operand twice) meeting such flags only takes the flags the second
    // rewrite left; nested chains would otherwise cost 2^n.
    if (m_leftSettled && registers.isUniform()) {
        if (m_leftEndsActive)
            registers.activateAll();
        else
            registers.deactivateAll();
        return;
    }
    // The second rewrite runs on what the first gave, with every register
    // planned so far taken as not yet filled.
    m_left = m_left->rewrite(registers, shared);
    registers.deactivateAll();
    const std::size_t allocated = registers.size();
    m_left = m_left->rewrite(registers, shared);
    m_leftSettled = registers.size() == allocated && registers.isUniform();
    m_leftEndsActive = registers.allActive();
}

void BasicBinaryExpression::compile(std::vector<Word>& words, RegisterMap& registers)
{
    m_left->compile(words, registers);
    if (!isShortCircuit()) {
        if (m_right)
            m_right->compile(words, registers);
        words.push_back(m_word);
        if (!m_right && (m_word.bytes[1] & registerBit) != 0)
            words.push_back(Word::ofBits(m_immediate));
        return;
    }
    // The jump over the right operand needs its length first.
    std::vector<Word> own;
    if (m_right)
        m_right->compile(own, registers);
    own.push_back(m_word);
    if (!m_right && (m_word.bytes[1] & registerBit) != 0)
        own.push_back(Word::ofBits(m_immediate));
    // Keep the left value and skip the right operand when it decides: zero
    // for "&&", not zero for "||".
    const bool isAnd = m_word.opcode() == static_cast<std::uint8_t>(Opcode::logicalAnd);
    words.push_back(Compiler::jumpWord(0, own.size(), isAnd ? 3 : 2));
    words.insert(words.end(), own.begin(), own.end());
}

ExpressionPointer BasicBinaryExpression::repairMoves(MoveRepair& repair)
{
    MoveRepair::Scope scope(repair, *this);
    m_left = m_left->repairMoves(repair);
    if (m_right && isShortCircuit()) {
        const MoveRepair::Filled afterLeft = repair.filled();
        {
            const MoveRepair::Part part(repair, afterLeft);
            m_right = m_right->repairMoves(repair);
        }
        repair.setFilled(afterLeft);
    } else if (m_right) {
        m_right = m_right->repairMoves(repair);
    }
    return scope.finish();
}

void BasicBinaryExpression::writeShape(std::string& shape) const
{
    appendShape(shape, 'b', m_word, m_immediate);
    appendOperandShape(shape, m_left);
    appendOperandShape(shape, m_right);
}

void BasicBinaryExpression::forEachOperand(const std::function<void(ExpressionPointer&)>& visit)
{
    visit(m_left);
    if (m_right)
        visit(m_right);
}

} // namespace Db::Vm
