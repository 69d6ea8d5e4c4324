// Checked steps run two at a time where one step can do the work of both,
// and the steps of a run whose reads all have their places.

#include "Db/Vm/Run/Program.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

namespace Db::Vm {

namespace {

using Op = Program::Op;

// The stack forms of the double operations and min and max, with their
// register and read forms, in the order Op lists them.
constexpr Op realStack[] = {Op::fAdd, Op::fSub, Op::fMul, Op::fDiv, Op::fEq,  Op::fNe,
                            Op::fLt,  Op::fGt,  Op::fLe,  Op::fGe,  Op::min, Op::max};

constexpr Op offset(Op op, Op from, Op to)
{
    return static_cast<Op>(static_cast<std::size_t>(op) - static_cast<std::size_t>(from) + static_cast<std::size_t>(to));
}

// The form of stack operation op whose right operand is a register (R) or a
// raw double read (M); end for none.
constexpr Op realForm(Op op, Op first)
{
    for (std::size_t k = 0; k < std::size(realStack); ++k)
        if (realStack[k] == op)
            return static_cast<Op>(static_cast<std::size_t>(first) + k);
    return Op::end;
}

// The read form (M) of a register form (R); end for another step.
constexpr Op readForm(Op op) { return op >= Op::fAddR && op <= Op::maxR ? offset(op, Op::fAddR, Op::fAddM) : Op::end; }

// The K form of a stack operation; end for none.
constexpr Op constantForm(Op op)
{
    if (op >= Op::iAdd && op <= Op::iXor)
        return offset(op, Op::iAdd, Op::iAddK);
    if (op >= Op::fAdd && op <= Op::fDiv)
        return offset(op, Op::fAdd, Op::fAddK);
    if (op >= Op::iEq && op <= Op::uGe)
        return offset(op, Op::iEq, Op::iEqK);
    if (op >= Op::fEq && op <= Op::fGe)
        return offset(op, Op::fEq, Op::fEqK);
    if (op == Op::iAndL || op == Op::iOrL)
        return offset(op, Op::iAndL, Op::iAndLK);
    if (op == Op::iShl || op == Op::iShr)
        return offset(op, Op::iShl, Op::iShlK);
    return Op::end;
}

// Whether op is the K form of a stack operation.
constexpr bool isConstantForm(Op op)
{
    for (std::size_t stack = 0; stack <= static_cast<std::size_t>(Op::fGeMK); ++stack)
        if (op != Op::end && constantForm(static_cast<Op>(stack)) == op)
            return true;
    return false;
}

// The step that runs first and then second as one; end where none does.
constexpr Op fusedOf(Op first, Op second)
{
    switch (first) {
    case Op::push:
        // A cast to the constant's own bits after it is part of the push.
        return second == Op::nop ? Op::push : constantForm(second);
    case Op::loadRegister:
        return realForm(second, Op::fAddR);
    case Op::readDouble:
        if (second == Op::mov)
            return Op::readMov;
        if (second >= Op::fAddM && second <= Op::maxM)
            return offset(second, Op::fAddM, Op::fAddMM);
        if (second >= Op::fAddK && second <= Op::fDivK)
            return offset(second, Op::fAddK, Op::fAddMK);
        if (second >= Op::fEqK && second <= Op::fGeK)
            return offset(second, Op::fEqK, Op::fEqMK);
        return realForm(second, Op::fAddM);
    case Op::readPlace:
        // The cast to the same bits after it.
        return second == Op::nop ? Op::readPlace : Op::end;
    default:
        // A K form and the cast to the same bits after it.
        if (second == Op::nop && isConstantForm(first))
            return first;
        // A comparison of two reads and the branch that takes it.
        if (first >= Op::fEqMM && first <= Op::fGeMM && second == Op::branchTrue)
            return offset(first, Op::fEqMM, Op::fEqMMT);
        if (first >= Op::fEqMM && first <= Op::fGeMM && second == Op::branchFalse)
            return offset(first, Op::fEqMM, Op::fEqMMF);
        return Op::end;
    }
}

// What first and then second take off the stack and put on, run one after
// the other.
constexpr Program::Definition joined(Program::Definition first, Program::Definition second)
{
    const int needs = std::max(int{first.needs}, first.needs - first.pushes + second.needs);
    const int pushes = needs - first.needs + first.pushes - second.needs + second.pushes;
    return {static_cast<std::int8_t>(needs), static_cast<std::int8_t>(pushes)};
}

// Every fused step is defined as the steps it joins are.
constexpr bool fusionsAreJoinedDefinitions()
{
    constexpr std::size_t count = static_cast<std::size_t>(Op::fGeMK) + 1;
    for (std::size_t a = 0; a < count; ++a)
        for (std::size_t b = 0; b < count; ++b) {
            const Op fused = fusedOf(static_cast<Op>(a), static_cast<Op>(b));
            if (fused == Op::end)
                continue;
            const Program::Definition want =
                joined(Program::definitionOf(static_cast<Op>(a)), Program::definitionOf(static_cast<Op>(b)));
            const Program::Definition have = Program::definitionOf(fused);
            if (have.needs != want.needs || have.pushes != want.pushes)
                return false;
        }
    return true;
}
static_assert(fusionsAreJoinedDefinitions(), "a fused step takes and gives what the steps it joins do");

// Joins each step with the steps after it that fusedOf joins it with,
// back to front, so that a step meets the step after it already fused. The
// operands the joined steps hold go where the fused step's label reads
// them: a register to store or a second read in value, a constant in value,
// a branch's target in target.
void fuseSteps(std::vector<Program::Step>& steps, std::size_t size)
{
    for (std::size_t at = size; at-- > 0;) {
        Program::Step& step = steps[at];
        for (std::size_t next = at + step.length; next < size; next = at + step.length) {
            const Program::Step& then = steps[next];
            const Op fused = fusedOf(step.op, then.op);
            if (fused == Op::end)
                break;
            if (then.op == Op::mov || (then.op >= Op::fAddM && then.op <= Op::maxM))
                step.value = then.number;
            else if (step.op == Op::readDouble)
                step.value = then.value; // a K form's constant
            if (then.op == Op::branchTrue || then.op == Op::branchFalse)
                step.target = then.target;
            step.op = fused;
            step.length = static_cast<std::uint8_t>(step.length + then.length);
        }
    }
}

bool isJump(Op op)
{
    return op == Op::jump || op == Op::branchTrue || op == Op::branchFalse || op == Op::keepTrue ||
           op == Op::keepFalse || (op >= Op::fEqMMT && op <= Op::fGeMMF);
}

} // namespace

// A path that jumps onto the second step runs it alone: it stays.
void Program::fuse() { fuseSteps(m_steps, m_words.size()); }

} // namespace Db::Vm

namespace Db::Vm {

void Program::decodePlaced()
{
    if (m_reads.empty())
        return;
    // The steps some path runs: from the entry and from every jump's target,
    // each step's length on. A step through a handler keeps them together.
    const std::size_t size = m_words.size();
    std::vector<bool> runs(size + 1, false);
    std::vector<std::size_t> starts{m_entry};
    while (!starts.empty()) {
        std::size_t at = starts.back();
        starts.pop_back();
        while (at < size && !runs[at]) {
            runs[at] = true;
            const Step& step = m_steps[at];
            // An element by the stack's index out of range goes through its handler.
            if (step.op == Op::generic || step.op == Op::readKept || step.op == Op::readElement)
                return;
            if (step.op == Op::end)
                break;
            if (isJump(step.op))
                starts.push_back(static_cast<std::size_t>(step.target));
            if (step.op == Op::switchCase) {
                // Each case's target, from its jump word after the case values.
                const std::size_t count = step.word.operand16();
                for (std::size_t jump = at + 1 + count; jump < at + 1 + 2 * count; ++jump)
                    starts.push_back(jump + 1 + static_cast<std::size_t>(m_words[jump].offset16()));
                starts.push_back(static_cast<std::size_t>(step.target));
                break;
            }
            if (step.op == Op::jump)
                break;
            at += step.length;
        }
    }

    // What each register holds: the read number of every store into it, or
    // nothing it can be read from.
    constexpr int none = -1, mixed = -2;
    std::array<int, 32> holds;
    holds.fill(none);
    for (std::size_t at = 0; at < size; ++at) {
        if (!runs[at])
            continue;
        const Step& step = m_steps[at];
        if (step.op == Op::mov)
            holds[step.number] = mixed;
        else if (step.op == Op::readMov)
            holds[step.value] = holds[step.value] == none || holds[step.value] == step.number ? step.number : mixed;
    }
    const auto readOf = [&](std::uint32_t reg) {
        return (m_unsetRegisters >> reg & 1) == 0 && holds[reg] >= 0 ? holds[reg] : none;
    };

    std::vector<Step> placed = m_steps;
    bool changed = false;
    for (std::size_t at = 0; at < size; ++at) {
        if (!runs[at])
            continue;
        Step& step = placed[at];
        const Op read = step.op == Op::loadRegister ? Op::readDouble : readForm(step.op);
        if (read == Op::end || readOf(step.number) == none)
            continue;
        step.number = static_cast<std::uint8_t>(readOf(step.number));
        step.op = read;
        changed = true;
    }
    if (!changed)
        return;
    // Nothing loads those registers now: a run or jump onto their store goes
    // on after it.
    const auto past = [&](std::size_t at) {
        while (at < size && placed[at].op == Op::readMov && readOf(static_cast<std::uint32_t>(placed[at].value)) != none)
            at += placed[at].length;
        return at;
    };
    for (std::size_t at = 0; at < size; ++at)
        if (runs[at] && isJump(placed[at].op))
            placed[at].target = static_cast<std::int32_t>(past(static_cast<std::size_t>(placed[at].target)));
    fuseSteps(placed, size);
    m_placedEntry = static_cast<std::uint32_t>(past(m_entry));
    m_placedSteps = std::move(placed);
}

} // namespace Db::Vm
