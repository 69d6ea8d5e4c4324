/*
 * Walks compiled words one instruction at a time to find which registers are loaded and how deep
 * the stack gets. Both walks step by the instruction's length, so immediates and case values are
 * never taken for opcodes. The depth walk carries the stack height from each instruction to its
 * successors and keeps the highest one seen.
 */
#include "Db/Vm/CompiledCode.h"

#include "Db/Vm/FunctionId.h"
#include "Db/Vm/Opcode.h"

#include <algorithm>

namespace Db::Vm {

namespace {

bool is(const Word& word, Opcode opcode) { return word.opcode() == static_cast<std::uint8_t>(opcode); }

// The words the instruction at `at` takes, itself included.
std::size_t lengthAt(const std::vector<Word>& code, std::size_t at)
{
    const Word& word = code[at];
    // A switch with 3 cases takes 4 words; the jumps after its case values count as instructions
    // of their own.
    if (is(word, Opcode::switchCase))
        return 1 + std::size_t{word.operand16()};
    return word.form() == formImm64 ? 2 : 1;
}

// The values the instruction pops and pushes, jumps and switches aside.
std::int32_t stackEffect(const Word& word)
{
    const std::uint8_t opcode = word.opcode();
    const bool stackForm = word.form() == formStack;
    switch (static_cast<Opcode>(opcode)) {
    case Opcode::nop:
        return 0;
    // The stack form converts the top value in place; the other forms push a constant or a
    // register.
    case Opcode::cast:
        return stackForm ? 0 : 1;
    // One value is pushed, less one for an object and one for an index: flags of 3 give -1.
    case Opcode::getField:
        return 1 - ((word.operand16() & 1) != 0) - ((word.operand16() & 2) != 0);
    case Opcode::getAttribute:
        return 1 - ((word.operand16() & 1) != 0);
    case Opcode::getGlobal:
        return 1;
    case Opcode::call: {
        // An id outside the table counts as taking no arguments; pow, with two, gives 1 - 2 = -1.
        const FunctionId::Info* info = FunctionId::getInfo(FunctionId(static_cast<std::int32_t>(word.operand32() & 0xFFFF)));
        return 1 - (info != nullptr ? static_cast<std::int32_t>(info->argumentCount) : 0);
    }
    case Opcode::mov:
        return -1;
    default:
        break;
    }
    const bool unary = opcode == 2 || opcode == 3 || opcode == 4 || opcode == 10 || opcode == 16;
    if (unary)
        return stackForm ? 0 : 1;
    // Binary operators pop two values and push one; with an immediate the second operand comes
    // from the code, so the height stays the same.
    return stackForm ? -1 : 0;
}

} // namespace

std::set<int> loadedRegisters(const std::vector<Word>& code)
{
    std::set<int> loads;
    for (std::size_t at = 0; at < code.size(); at += lengthAt(code, at)) {
        if (is(code[at], Opcode::cast) && code[at].form() == formRegister)
            loads.insert(code[at].bytes[7]);
    }
    return loads;
}

std::int32_t maxStackDepth(const std::vector<Word>& code)
{
    // depth[i]: the most values on the stack when the instruction at i starts,
    // over every path that reaches it; -1 while none does.
    std::vector<std::int32_t> depth(code.size() + 1, -1);
    std::int32_t most = 0;
    const auto reach = [&](std::size_t target, std::int32_t values) {
        if (target < depth.size())
            depth[target] = std::max(depth[target], values);
    };
    if (!depth.empty())
        depth[0] = 0;
    // One pass is enough because jumps go forward: when an instruction's turn comes, every path
    // into it has already been counted.
    for (std::size_t at = 0; at < code.size(); at += lengthAt(code, at)) {
        const std::int32_t before = depth[at];
        if (before < 0)
            continue;
        const Word& word = code[at];
        const std::size_t next = at + lengthAt(code, at);
        if (is(word, Opcode::jump)) {
            const std::size_t target = next + static_cast<std::size_t>(std::max<std::int32_t>(word.offset16(), 0));
            // An unconditional jump does not reach the next word, so only its target gets a
            // height.
            if (word.form() != formStack) {
                reach(target, before);
                continue;
            }
            const std::int32_t after = (word.bytes[4] & 2) != 0 ? before : before - 1;
            reach(next, after);
            reach(target, after);
            continue;
        }
        if (is(word, Opcode::switchCase)) {
            // The case values are followed by as many jumps, then the code
            // that runs when no case matches.
            const std::size_t count = word.operand16();
            // With 2 cases at word 5, next is 8: the jumps lie at 8 and 9, and the code for no
            // match starts at 10. The switched value is popped on every way out.
            for (std::size_t k = 0; k < count && next + k < code.size(); ++k) {
                const std::size_t jumpAt = next + k;
                reach(jumpAt + 1 + static_cast<std::size_t>(std::max<std::int32_t>(code[jumpAt].offset16(), 0)),
                      before - 1);
            }
            reach(next + count, before - 1);
            // The jump words are reached only through the switch.
            for (std::size_t k = 0; k < count && next + k < depth.size(); ++k)
                depth[next + k] = -1;
            continue;
        }
        const std::int32_t after = before + stackEffect(word);
        // Only here can the height grow, as jumps and switches push nothing.
        most = std::max(most, after);
        reach(next, after);
    }
    return most;
}

} // namespace Db::Vm
