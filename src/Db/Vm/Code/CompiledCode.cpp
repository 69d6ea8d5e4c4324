#include "Db/Vm/Code/CompiledCode.h"

#include "Db/Vm/Code/FunctionId.h"
#include "Db/Vm/Code/Opcode.h"

#include <algorithm>
#include <bitset>
#include <optional>

namespace Db::Vm {

namespace {

bool is(const Word& word, Opcode opcode) { return word.opcode() == static_cast<std::uint8_t>(opcode); }

// The words the instruction at `at` takes, itself included.
std::size_t lengthAt(const std::vector<Word>& code, std::size_t at)
{
    const Word& word = code[at];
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
    case Opcode::cast:
        return stackForm ? 0 : 1;
    case Opcode::getField:
        return 1 - ((word.operand16() & 1) != 0) - ((word.operand16() & 2) != 0);
    case Opcode::getAttribute:
        return 1 - ((word.operand16() & 1) != 0);
    case Opcode::getGlobal:
        return 1;
    case Opcode::call: {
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
    return stackForm ? -1 : 0;
}


// Carries a state along every path through the code, which starts at word 0
// in state start; the jumps go forward. after(word, state) is the state once
// the instruction has run (a conditional jump's state is the one both of its
// ways go on with), join(into, state) merges a state into the one another
// path brings to the same instruction.
template <class State, class After, class Join>
void followPaths(const std::vector<Word>& code, const State& start, After after, Join join)
{
    // states[i]: the state the instruction at i starts in, none while no path
    // reaches it.
    std::vector<std::optional<State>> states(code.size() + 1);
    const auto reach = [&](std::size_t target, const State& state) {
        if (target >= states.size())
            return;
        if (states[target])
            join(*states[target], state);
        else
            states[target] = state;
    };
    if (!code.empty())
        states[0] = start;
    for (std::size_t at = 0; at < code.size(); at += lengthAt(code, at)) {
        if (!states[at])
            continue;
        const Word& word = code[at];
        const std::size_t next = at + lengthAt(code, at);
        const State state = after(word, *states[at]);
        if (is(word, Opcode::jump)) {
            const std::size_t target = next + static_cast<std::size_t>(std::max<std::int32_t>(word.offset16(), 0));
            if (word.form() == formStack)
                reach(next, state);
            reach(target, state);
            continue;
        }
        if (is(word, Opcode::switchCase)) {
            // The case values are followed by as many jumps, then the code
            // that runs when no case matches.
            const std::size_t count = word.operand16();
            for (std::size_t k = 0; k < count && next + k < code.size(); ++k) {
                const std::size_t jumpAt = next + k;
                reach(jumpAt + 1 + static_cast<std::size_t>(std::max<std::int32_t>(code[jumpAt].offset16(), 0)),
                      state);
            }
            reach(next + count, state);
            // The jump words are reached only through the switch.
            for (std::size_t k = 0; k < count && next + k < states.size(); ++k)
                states[next + k].reset();
            continue;
        }
        reach(next, state);
    }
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
    std::int32_t most = 0;
    const auto after = [&most](const Word& word, std::int32_t before) {
        if (is(word, Opcode::jump)) {
            const bool kept = word.form() != formStack || (word.bytes[4] & 2) != 0;
            return kept ? before : before - 1;
        }
        if (is(word, Opcode::switchCase))
            return before - 1;
        const std::int32_t values = before + stackEffect(word);
        most = std::max(most, values);
        return values;
    };
    followPaths(code, std::int32_t{0}, after, [](std::int32_t& into, std::int32_t values) {
        into = std::max(into, values);
    });
    return most;
}

bool loadsUnsetRegister(const std::vector<Word>& code) { return !unsetLoads(code, {}).empty(); }

std::set<int> unsetLoads(const std::vector<Word>& code, const std::bitset<256>& stored)
{
    std::set<int> unset;
    // The registers that every path to an instruction has stored.
    using Stored = std::bitset<256>;
    const auto after = [&unset](const Word& word, Stored stored) {
        if (is(word, Opcode::cast) && word.form() == formRegister && !stored[word.bytes[7]])
            unset.insert(word.bytes[7]);
        if (is(word, Opcode::mov))
            stored.set(word.bytes[4]);
        return stored;
    };
    followPaths(code, stored, after, [](Stored& into, const Stored& stored) { into &= stored; });
    return unset;
}

} // namespace Db::Vm
