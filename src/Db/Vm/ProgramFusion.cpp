// Checked steps run two at a time where one step can do the work of both.

#include "Db/Vm/Program.h"

#include <cstddef>
#include <iterator>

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
}

} // namespace Db::Vm
