// Checked steps run two at a time where one step can do the work of both,
// and the steps of a run whose reads all have their places.

#include "Db/Vm/Program.h"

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

// The form of stack operation op whose right operand is a register (R), a
// plain read (M) or a constant (K); end for none.
Op realForm(Op op, Op first)
{
    for (std::size_t k = 0; k < std::size(realStack); ++k)
        if (realStack[k] == op)
            return static_cast<Op>(static_cast<std::size_t>(first) + k);
    return Op::end;
}

Op constantForm(Op op)
{
    switch (op) {
    case Op::iAdd: return Op::iAddK;
    case Op::iSub: return Op::iSubK;
    case Op::iMul: return Op::iMulK;
    case Op::iAnd: return Op::iAndK;
    case Op::iOr: return Op::iOrK;
    case Op::iXor: return Op::iXorK;
    case Op::fAdd: return Op::fAddK;
    case Op::fSub: return Op::fSubK;
    case Op::fMul: return Op::fMulK;
    case Op::fDiv: return Op::fDivK;
    case Op::iEq: return Op::iEqK;
    case Op::iNe: return Op::iNeK;
    case Op::iLt: return Op::iLtK;
    case Op::iGt: return Op::iGtK;
    case Op::iLe: return Op::iLeK;
    case Op::iGe: return Op::iGeK;
    case Op::uLt: return Op::uLtK;
    case Op::uGt: return Op::uGtK;
    case Op::uLe: return Op::uLeK;
    case Op::uGe: return Op::uGeK;
    case Op::fEq: return Op::fEqK;
    case Op::fNe: return Op::fNeK;
    case Op::fLt: return Op::fLtK;
    case Op::fGt: return Op::fGtK;
    case Op::fLe: return Op::fLeK;
    case Op::fGe: return Op::fGeK;
    case Op::iAndL: return Op::iAndLK;
    case Op::iOrL: return Op::iOrLK;
    default: return Op::end;
    }
}

// The read form (M) of a register form (R); end for another step.
Op readForm(Op op)
{
    if (op < Op::fAddR || op > Op::maxR)
        return Op::end;
    return static_cast<Op>(static_cast<std::size_t>(op) - static_cast<std::size_t>(Op::fAddR) +
                           static_cast<std::size_t>(Op::fAddM));
}

// The form of a double operation's K form whose left operand is a plain
// read (MK); end for another step.
Op readConstantForm(Op op)
{
    if (op >= Op::fAddK && op <= Op::fDivK)
        return static_cast<Op>(static_cast<std::size_t>(op) - static_cast<std::size_t>(Op::fAddK) +
                               static_cast<std::size_t>(Op::fAddMK));
    if (op >= Op::fEqK && op <= Op::fGeK)
        return static_cast<Op>(static_cast<std::size_t>(op) - static_cast<std::size_t>(Op::fEqK) +
                               static_cast<std::size_t>(Op::fEqMK));
    return Op::end;
}

// A plain read and the read form or double K form after it as one step.
void fuseReadPairs(std::vector<Program::Step>& steps, std::size_t size)
{
    for (std::size_t at = 0; at + 1 < size; ++at) {
        Program::Step& step = steps[at];
        const Program::Step& then = steps[at + 1];
        if (step.op != Op::readDouble)
            continue;
        if (const Op constant = readConstantForm(then.op); constant != Op::end) {
            step.op = constant;
            step.value = then.value;
            step.length = static_cast<std::uint8_t>(step.length + then.length);
            continue;
        }
        if (then.op < Op::fAddM || then.op > Op::maxM)
            continue;
        step.op = static_cast<Op>(static_cast<std::size_t>(then.op) - static_cast<std::size_t>(Op::fAddM) +
                                  static_cast<std::size_t>(Op::fAddMM));
        step.value = then.number;
        step.length = static_cast<std::uint8_t>(step.length + then.length);
        // A comparison and the branch that takes it.
        const std::size_t branch = at + step.length;
        if (step.op < Op::fEqMM || step.op > Op::fGeMM || branch >= size)
            continue;
        const Op taken = steps[branch].op;
        if (taken != Op::branchTrue && taken != Op::branchFalse)
            continue;
        step.op = static_cast<Op>(static_cast<std::size_t>(step.op) - static_cast<std::size_t>(Op::fEqMM) +
                                  static_cast<std::size_t>(taken == Op::branchTrue ? Op::fEqMMT : Op::fEqMMF));
        step.target = steps[branch].target;
        step.length = static_cast<std::uint8_t>(step.length + steps[branch].length);
    }
}

bool isJump(Op op)
{
    return op == Op::jump || op == Op::branchTrue || op == Op::branchFalse || op == Op::keepTrue ||
           op == Op::keepFalse || (op >= Op::fEqMMT && op <= Op::fGeMMF);
}

} // namespace

void Program::fuse()
{
    // A path that jumps onto the second step runs it alone: it stays.
    const std::size_t size = m_words.size();
    for (std::size_t at = 0; at < size; ++at) {
        Step& step = m_steps[at];
        const std::size_t next = at + step.length;
        if (step.op == Op::end || next >= size)
            continue;
        const Step& then = m_steps[next];
        Op fused = Op::end;
        switch (step.op) {
        case Op::push:
            fused = constantForm(then.op);
            break;
        case Op::loadRegister:
            fused = realForm(then.op, Op::fAddR);
            break;
        case Op::readDouble:
            if (then.op == Op::mov) {
                fused = Op::readMov;
                step.value = then.number;
            } else {
                fused = realForm(then.op, Op::fAddM);
            }
            break;
        default:
            break;
        }
        if (fused == Op::end)
            continue;
        step.op = fused;
        step.length = static_cast<std::uint8_t>(step.length + then.length);
    }
    fuseReadPairs(m_steps, size);
}

} // namespace Db::Vm

namespace Db::Vm {

void Program::decodePlaced()
{
    if (m_plainReads.empty())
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
            if (step.op == Op::generic || step.op == Op::readKept)
                return;
            if (step.op == Op::end)
                break;
            if (isJump(step.op))
                starts.push_back(static_cast<std::size_t>(step.target));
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
    fuseReadPairs(placed, size);
    m_placedEntry = static_cast<std::uint32_t>(past(m_entry));
    m_placedSteps = std::move(placed);
}

} // namespace Db::Vm
