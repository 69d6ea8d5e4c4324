// The evaluator's jumps, switch, calls and register store.

#include "Db/Vm/Code/FunctionId.h"
#include "Db/Vm/Code/Immediates.h"
#include "Db/Vm/Code/WordFlags.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"

namespace Db::Vm {

// Offsets count in words from the word after the jump.
void Evaluator::jmp(Evaluator& e, Word w)
{
    std::uint64_t& condition = e.top();
    // The slot is rewritten through the reference, so a kept condition remains as a truth value.
    // The copy below is needed because the slot may be popped before the test.
    condition = truth(condition != 0);
    const std::uint64_t value = condition;
    if ((w.bytes[4] & keepCondition) == 0)
        e.pop();
    // The jump is taken when both sides agree: a zero value with jumpWhenZero set, or a nonzero
    // one with it clear.
    if ((value == 0) == ((w.bytes[4] & jumpWhenZero) != 0))
        e.jumpBy(w, w.offset16());
}

void Evaluator::jmpImm(Evaluator& e, Word w) { e.jumpBy(w, w.offset16()); }

// The switch word is followed by n case values ascending as unsigned numbers,
// then n jump words, then the default's code.
void Evaluator::iSwitch(Evaluator& e, Word w)
{
    const std::uint64_t selector = e.pop();
    const std::ptrdiff_t count = w.operand16();
    const Word* const cases = e.m_position;
    // Both tables, 2n words, must lie before m_end, and this is checked before caseJump reads
    // them.
    if (2 * count > e.m_end - cases)
        invalid(e, w);
    const Word* const jump = caseJump(cases, static_cast<std::size_t>(count), selector);
    if (jump == nullptr) {
        // No case matched, so execution goes on behind both tables: with 3 cases, at cases + 6.
        e.m_position = cases + 2 * count;
        return;
    }
    // The offset counts from the word after the chosen jump word, so the position must be set
    // there first.
    e.m_position = jump + 1;
    e.jumpBy(w, jump->offset16());
}

void Evaluator::iCall(Evaluator& e, Word w)
{
    const FunctionId id(static_cast<std::int32_t>(w.operand32() & 0xFFFF));
    const FunctionId::Info* const info = FunctionId::getInfo(id);
    if (!info)
        LANG_THROW("Db::Vm::Evaluator::iCall", Lang::NullPointerException("Function " + id.toString() + " not found"));
    const std::int32_t count = static_cast<std::int32_t>(info->argumentCount);
    // The arguments are the top count slots, the deepest first: m_top 4 and count 2 give first 3.
    // With m_top 0 first would be -1, which throws.
    const std::int32_t first = e.m_top - count + 1;
    if (first < 0)
        LANG_THROW("Db::Vm::Evaluator::iCall", Lang::Exception("Not enough arguments to " + id.toString()));
    double arguments[FunctionIdEnumerationTraits::maxArgumentCount] = {};
    for (std::int32_t i = 0; i < count; ++i)
        arguments[i] = realOf(e.m_stack[first + i]);
    FunctionIdEnumerationTraits::call(id, arguments);
    // The result comes back in arguments[0] and replaces the arguments. A function without
    // arguments gets first = m_top + 1, so its result becomes a new top.
    e.m_top = first;
    e.m_stack[first] = bitsOf(arguments[0]);
}

void Evaluator::mov(Evaluator& e, Word w)
{
    const std::uint8_t number = w.bytes[4];
    // Checked before the pop, so a bad number is rejected with the value still on the stack.
    if (number >= registerCount)
        invalid(e, w);
    e.storeRegister(number, e.pop());
}

} // namespace Db::Vm
