// The decompiler's jumps and switch: the words that frame blocks.

#include "Db/Vm/Decompiler.h"

#include "Db/Vm/IfThenElseExpression.h"
#include "Db/Vm/Opcode.h"
#include "Db/Vm/SwitchExpression.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <algorithm>

namespace Db::Vm {

namespace {

bool isShortCircuit(const Word& word)
{
    return word.opcode() == static_cast<std::uint8_t>(Opcode::logicalAnd) ||
           word.opcode() == static_cast<std::uint8_t>(Opcode::logicalOr);
}

bool isUnconditionalJump(const Word& word)
{
    return word.opcode() == static_cast<std::uint8_t>(Opcode::jump) && (word.bytes[1] & immediateBit) != 0;
}

} // namespace

// Only the last word the jump skips tells what it frames. The compiler ends
// the right operand of "&&" and "||" with the operator's own word, and the
// else branch of a conditional with the unconditional jump over the then
// branch.
void Decompiler::jmp(Decompiler& d, Word w)
{
    const Word* const after = d.m_position;
    const Word* const target = d.forward(after, w.offset16());
    // With no words skipped the last one is the jump itself.
    const Word& last = target[-1];
    if (isShortCircuit(last))
        return;
    if (isUnconditionalJump(last)) {
        const Entry condition = d.take();
        const Entry elseBranch = d.block(after, target - 1);
        const Word* const end = d.forward(target, last.offset16());
        const Entry thenBranch = d.block(target, end);
        d.m_position = end;
        d.pushNew<IfThenElseExpression>(std::max({condition.depth, thenBranch.depth, elseBranch.depth}),
                                        condition.node, thenBranch.node, elseBranch.node);
        return;
    }
    // An operator with a 64-bit immediate ends with its extension word.
    if (target - after >= 2 && isShortCircuit(target[-2]) && target[-2].form() == formImm64)
        return;
    LANG_THROW("Db::Vm::Decompiler::jmp", Lang::Exception("Unexpected JMP instruction"));
}

// The compiler lays a switch of n cases out as: the switch word, n case
// values, n jumps J(k) to the cases' code, the default's code, then for each
// case a jump D(k) to the end followed by the case's code. D(0) is the word
// before J(0)'s target, and D(k+1) the word before J(k+1)'s target, so every
// block is bounded by the jumps alone.
void Decompiler::switchOp(Decompiler& d, Word w)
{
    const std::int32_t count = w.operand16();
    const Word* const values = d.m_position;
    const Entry selector = d.take();
    if (count == 0) {
        // Nothing marks the end of a lone default: it runs to the end.
        const Entry defaultBranch = d.block(values, d.m_end);
        d.m_position = d.m_end;
        d.pushNew<SwitchExpression>(std::max(selector.depth, defaultBranch.depth), selector.node,
                                    defaultBranch.node);
        return;
    }
    if (2 * count > d.m_end - values)
        invalid();
    const Word* const jumps = values + count;
    const Word* const defaultCode = jumps + count;
    const auto caseCode = [&d, jumps](std::int32_t k) { return d.forward(jumps + k + 1, jumps[k].offset16()); };
    const Word* const defaultEnd = caseCode(0) - 1;
    if (defaultEnd < defaultCode)
        invalid();
    const Word* const end = d.forward(defaultEnd + 1, defaultEnd->offset16());

    const Entry defaultBranch = defaultCode != defaultEnd ? d.block(defaultCode, defaultEnd) : Entry{};
    const Rc::Pointer<SwitchExpression> node = Rc::Heap<SwitchExpression>::create(selector.node, defaultBranch.node);
    std::int32_t below = std::max(selector.depth, defaultBranch.depth);
    for (std::int32_t k = 0; k < count; ++k) {
        const Word* const begin = caseCode(k);
        const Word* const caseEnd = k + 1 < count ? caseCode(k + 1) - 1 : end;
        if (caseEnd < begin)
            invalid();
        const Entry branch = d.block(begin, caseEnd);
        below = std::max(below, branch.depth);
        node->addCase(values[k].bits(), branch.node);
    }
    if (below >= maxTreeDepth)
        invalid();
    d.m_position = end;
    d.m_stack.push_back({node, below + 1});
}

} // namespace Db::Vm
