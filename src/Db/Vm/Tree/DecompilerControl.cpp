// The decompiler's jumps and switch: the words that frame blocks.

#include "Db/Vm/Tree/Decompiler.h"

#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/WordFlags.h"
#include "Db/Vm/Tree/IfThenElseExpression.h"
#include "Db/Vm/Tree/SwitchExpression.h"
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


bool isShortCircuitImm64(const Word& word) { return isShortCircuit(word) && word.form() == formImm64; }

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
    // An operator with a 64-bit immediate ends with its extension word, whose
    // bits may read as an unconditional jump; the kept condition tells.
    const bool keeps = (w.bytes[4] & keepCondition) != 0;
    if (keeps && target - after >= 2 && isShortCircuitImm64(target[-2]))
        return;
    if (isUnconditionalJump(last)) {
        const Entry condition = d.take();
        const Entry elseBranch = d.block(after, target - 1);
        const Word* const end = d.forward(target, last.offset16());
        const Entry thenBranch = d.block(target, end);
        d.m_position = end;
        d.nameShape(Word::instruction(static_cast<std::uint8_t>(Opcode::jump), 0));
        d.pushNew<IfThenElseExpression>(under(condition, thenBranch, elseBranch),
                                        condition.node, thenBranch.node, elseBranch.node);
        return;
    }
    if (target - after >= 2 && isShortCircuitImm64(target[-2]))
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
        // No jump marks the end of a lone default. Its code leaves one value
        // that the words after it take, as they would take the switch's, so
        // it ends before the first word that reaches below it.
        const Entry defaultBranch = d.openBlock();
        d.nameShape(Word::instruction(static_cast<std::uint8_t>(Opcode::switchCase), 0));
        d.pushNew<SwitchExpression>(under(selector, defaultBranch), selector.node,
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
    // The casts that bring the branches to one type are nodes of the switch.
    std::int64_t casts = castsMade();
    const Rc::Pointer<SwitchExpression> node = Rc::Heap<SwitchExpression>::create(selector.node, defaultBranch.node);
    Below below = under(selector, defaultBranch);
    below.nodes += castsMade() - casts;
    for (std::int32_t k = 0; k < count; ++k) {
        const Word* const begin = caseCode(k);
        const Word* const caseEnd = k + 1 < count ? caseCode(k + 1) - 1 : end;
        if (caseEnd < begin)
            invalid();
        const Entry branch = d.block(begin, caseEnd);
        below.shapes.push_back(values[k].bits());
        below += branch;
        casts = castsMade();
        node->addCase(values[k].bits(), branch.node);
        below.nodes += castsMade() - casts;
    }
    d.m_position = end;
    d.nameShape(Word::instruction(static_cast<std::uint8_t>(Opcode::switchCase), 0, static_cast<std::uint16_t>(count)));
    d.push(node, below);
}

} // namespace Db::Vm
