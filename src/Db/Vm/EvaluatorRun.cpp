// The evaluator's run of checked programs: the check proved every stack
// access, jump, register and immediate of the inline steps on every path
// that reaches them, so they run here on a stack pointer of their own; the
// others run through the same handlers execute dispatches to, with their
// checks.

#include "Db/View/ContextFrame.h"
#include "Db/Vm/Evaluator.h"
#include "Db/Vm/FunctionId.h"
#include "Db/Vm/Immediates.h"
#include "Lang/Truncation.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Db::Vm {

// Lends one step to the handler that execute would dispatch to, then takes the run back. Steps and
// words share their indices, so a step turns into a word position and back by plain pointer
// differences. From step 4 the handler starts with m_position at word 5; if it leaves the position
// there, step 5 is next, and if it moves on to word 9, step 9 is.
const Program::Step* Evaluator::runHandler(const Program& program, const Program::Step* step,
                                           const std::uint64_t* sp)
{
    const Word* const words = program.words().data();
    const Program::Step* const steps = program.steps().data();
    // sp points one past the top value while m_top is the index of the top value, so an empty
    // stack, where sp equals m_stack, gives -1.
    m_top = static_cast<std::int32_t>(sp - m_stack) - 1;
    // The handler starts with its own word already consumed, so the position is one past the
    // step's word.
    m_position = words + (step - steps) + 1;
    m_end = words + program.words().size();
    handlerOf(step->word)(*this, step->word);
    // The position is read only after the handler has returned, since the handler may have moved
    // it.
    return steps + (m_position - words);
}

// Steps through the program with pc and sp held in locals. m_top is out of date between handler
// calls: runHandler writes it before a handler runs, and the end step writes it for the caller.
// Registers that the program may read unstored are cleared first, one for each set bit of the
// mask: a mask of binary 1010 clears registers 1 and 3, as unset & (unset - 1) drops the lowest
// set bit in each round.
void Evaluator::run(const Program& program)
{
    using Op = Program::Op;
    // This has to stay ahead of the loop, whose inline steps test neither stack bounds nor
    // register numbers and rely on words that were accepted.
    program.refuse();
    m_baseFrame = m_topFrame; // a fresh evaluator holds no frame
    // A register never stored reads 0.
    for (std::uint32_t unset = program.unsetRegisters(); unset != 0; unset &= unset - 1)
        m_registers[std::countr_zero(unset)] = 0;
    // The places of the plain doubles the words read, kept by the frame
    // while its buffer and layout stay: a read of one is a load while the
    // run stays at the frame it started from. A handler may evaluate
    // another formula over the same frame, so they are asked for again
    // after every handler.
    static constexpr ContextFrame::RawDoublePlace noPlaces[Program::maxPlainReads] = {};
    // A program may list up to maxPlainReads reads, and the frame has to be able to keep a place
    // for each of them.
    static_assert(Program::maxPlainReads <= ContextFrame::maxKeptPlaces);
    const std::vector<std::int32_t>& reads = program.plainReads();
    // A key of 0 means that no places are asked for. It also covers a run without a frame, so
    // m_frame is not dereferenced when it is null; noPlaces is used then.
    const std::uint64_t readsKey = m_frame != nullptr ? program.readsKey() : 0;
#define IVDB_PLACED()                                                                                          \
    (readsKey != 0 ? m_frame->keptRawDoublePlaces(readsKey, reads.data(), reads.size())                      \
                   : ContextFrame::RawDoublePlaces{nullptr, noPlaces})
    ContextFrame::RawDoublePlaces placed = IVDB_PLACED();

    // Jump targets are indices from this base, not distances from the jumping step.
    const Program::Step* const steps = program.steps().data();
    const Program::Step* pc = program.entry();
    std::uint64_t* sp = m_stack; // one past the top value

// Replaces the top two values l and r by expression, or the top value l by
// expression over the step's operand r.
#define IVDB_BINARY(name, expression)                                                                          \
    case Op::name: {                                                                                           \
        const std::uint64_t r = *--sp;                                                                         \
        const std::uint64_t l = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        ++pc;                                                                                                  \
        break;                                                                                                 \
    }
// The right operand sits in the step itself and was never pushed, so l is the top value and the
// stack keeps its height. The step may stand for several words, and length moves pc past them; a
// plain increment would land inside the words it already covers.
#define IVDB_BINARY_K(name, expression)                                                                        \
    case Op::name: {                                                                                           \
        const std::uint64_t r = pc->value;                                                                     \
        const std::uint64_t l = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        pc += pc->length;                                                                                      \
        break;                                                                                                 \
    }
// Makes two cases from one expression: iAdd gives Op::iAdd, with r popped from the stack, and
// Op::iAddK, with r taken from the step.
#define IVDB_BOTH(name, expression) IVDB_BINARY(name, expression) IVDB_BINARY_K(name##K, expression)
// The double operations and min and max, with their right operand r from
// another place than the stack.
#define IVDB_REAL_BINARY(X)                                                                                    \
    X(fAdd, bitsOf(realOf(l) + realOf(r)))                                                                     \
    X(fSub, bitsOf(realOf(l) - realOf(r)))                                                                     \
    X(fMul, bitsOf(realOf(l) * realOf(r)))                                                                     \
    X(fDiv, bitsOf(realOf(l) / realOf(r)))                                                                     \
    X(fEq, truth(realOf(l) == realOf(r)))                                                                      \
    X(fNe, truth(realOf(l) != realOf(r)))                                                                      \
    X(fLt, truth(realOf(l) < realOf(r)))                                                                       \
    X(fGt, truth(realOf(l) > realOf(r)))                                                                       \
    X(fLe, truth(realOf(l) <= realOf(r)))                                                                      \
    X(fGe, truth(realOf(l) >= realOf(r)))                                                                      \
    X(min, bitsOf(FunctionIdEnumerationTraits::minimum(realOf(l), realOf(r))))                                 \
    X(max, bitsOf(FunctionIdEnumerationTraits::maximum(realOf(l), realOf(r))))
// The right operand from register number.
#define IVDB_WITH_REGISTER(name, expression)                                                                   \
    case Op::name##R: {                                                                                        \
        const std::uint64_t r = m_registers[pc->number];                                                       \
        const std::uint64_t l = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        pc += pc->length;                                                                                      \
        break;                                                                                                 \
    }
// The right operand from plain read number; without its place the read
// goes through its handler, and the operation's own step follows.
#define IVDB_WITH_READ(name, expression)                                                                       \
    case Op::name##M: {                                                                                        \
        const ContextFrame::RawDoublePlace& place = placed.places[pc->number];                                 \
        if (!place.placed() || m_topFrame != m_baseFrame) [[unlikely]]                                         \
            goto readThroughHandler;                                                                           \
        const std::uint64_t r = bitsOf(place.read(placed.first));                                              \
        const std::uint64_t l = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        pc += pc->length;                                                                                      \
        break;                                                                                                 \
    }
// Replaces the top value x in place, so the stack keeps its height.
#define IVDB_UNARY(name, expression)                                                                           \
    case Op::name: {                                                                                           \
        const std::uint64_t x = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        ++pc;                                                                                                  \
        break;                                                                                                 \
    }

    // The loop is left only through the end step or by an exception. A case therefore has to set
    // pc to the next step before its break, or the same step would run again.
    for (;;) {
        switch (pc->op) {
        case Op::end:
            // Hands the result back to the members: with one value left, sp is m_stack + 1 and
            // m_top becomes 0.
            m_top = static_cast<std::int32_t>(sp - m_stack) - 1;
            // The top frame back at the base frame, as resetTopFrame does.
            m_topFrame = m_baseFrame;
            // The held pointer has to follow m_topFrame back to the base; when nothing is held
            // there is nothing to replace, and the assignment is skipped.
            if (m_topHeld.get() != nullptr)
                m_topHeld = m_baseHeld;
            return;
        // The handler pushes and pops through m_top, so the local sp is stale afterwards and is
        // taken again from stackEnd. The places are asked for again for the reason given where
        // they are set up.
        case Op::generic:
            pc = runHandler(program, pc, sp);
            sp = stackEnd();
            placed = IVDB_PLACED();
            break;
        // Does nothing but keeps its slot: removing such a step would shift the later ones against
        // their words and break the jump targets.
        case Op::nop:
            ++pc;
            break;
        // The value is stored in the step, so no word is read here; length passes over the words
        // that the step covers.
        case Op::push:
            *sp++ = pc->value;
            pc += pc->length;
            break;
        case Op::loadRegister:
            *sp++ = m_registers[pc->number];
            ++pc;
            break;
        // Pops the value it stores, unlike loadRegister, which leaves its register as it is.
        case Op::mov:
            m_registers[pc->number] = *--sp;
            ++pc;
            break;
        // Pushes a plain double straight from the frame's buffer. Two things rule that out: the
        // read has no place, or a handler has moved the top frame off the base frame. The places
        // belong to the frame the run started from, so using them then would read from the wrong
        // record.
        case Op::readDouble: {
            const ContextFrame::RawDoublePlace& place = placed.places[pc->number];
            if (!place.placed() || m_topFrame != m_baseFrame) [[unlikely]]
                goto readThroughHandler;
            *sp++ = bitsOf(place.read(placed.first));
            ++pc;
            break;
        }
        // A read and the store of its value in one step: number selects the read and value is the
        // register, so the stack is not touched. On the slow path only the read runs, leaving its
        // value on the stack for the store's own step that follows.
        case Op::readMov: {
            const ContextFrame::RawDoublePlace& place = placed.places[pc->number];
            if (!place.placed() || m_topFrame != m_baseFrame) [[unlikely]]
                goto readThroughHandler;
            m_registers[pc->value] = bitsOf(place.read(placed.first));
            pc += pc->length;
            break;
        }
        // Shared slow path of the plain reads, reached only by goto, as the case above ends in a
        // break. The step's word is that of the read alone, even where the step also covers an
        // operation or a store, so the handler goes on to the next word and not past the whole
        // combined step.
        readThroughHandler:
            pc = runHandler(program, pc, sp);
            sp = stackEnd();
            placed = IVDB_PLACED();
            break;
            // These two lines make the register and read forms of the twelve operations listed in
            // the macro: fAdd becomes Op::fAddR and Op::fAddM, min becomes Op::minR and Op::minM.
            IVDB_REAL_BINARY(IVDB_WITH_REGISTER)
            IVDB_REAL_BINARY(IVDB_WITH_READ)
        case Op::call: {
            // The arguments are copied out because the stack holds raw bits while the dispatcher
            // takes doubles. The array has room for maxArgumentCount values, so number must not
            // exceed that.
            double arguments[FunctionIdEnumerationTraits::maxArgumentCount] = {};
            // The first argument lies deepest. For pow with 2 and 3 on the stack, number is 2 and
            // first points at the 2; the result 8 replaces it, and sp ends one past it, so two
            // values become one.
            std::uint64_t* const first = sp - pc->number;
            for (std::uint32_t i = 0; i < pc->number; ++i)
                arguments[i] = realOf(first[i]);
            // Here value is the function's id; the result comes back in arguments[0].
            FunctionIdEnumerationTraits::call(FunctionId(static_cast<std::int32_t>(pc->value)), arguments);
            *first = bitsOf(arguments[0]);
            sp = first + 1;
            ++pc;
            break;
        }
        // Works in place on the top value, without the argument copy and the id dispatch of the
        // call step.
        case Op::sqrt:
            sp[-1] = bitsOf(std::sqrt(realOf(sp[-1])));
            ++pc;
            break;
        // After the decrement sp[0] is the popped right operand, still intact in memory, and
        // sp[-1] the left one. Their order matters to a minimum that treats NaN by position.
        case Op::min:
            --sp;
            sp[-1] = bitsOf(FunctionIdEnumerationTraits::minimum(realOf(sp[-1]), realOf(sp[0])));
            ++pc;
            break;
        case Op::max:
            --sp;
            sp[-1] = bitsOf(FunctionIdEnumerationTraits::maximum(realOf(sp[-1]), realOf(sp[0])));
            ++pc;
            break;
        // The target is absolute, so a jump needs no knowledge of its own place.
        case Op::jump:
            pc = steps + pc->target;
            break;
        // The condition is popped whether or not the jump is taken, so both paths go on with the
        // same stack height.
        case Op::branchTrue:
            pc = *--sp != 0 ? steps + pc->target : pc + 1;
            break;
        case Op::branchFalse:
            pc = *--sp == 0 ? steps + pc->target : pc + 1;
            break;
        // Short circuit of a logical or: the value stays on the stack on both paths, reduced to 0
        // or 1. A 7 becomes 1 and jumps with the result in place; a 0 stays as the left operand
        // while the right one is worked out.
        case Op::keepTrue:
            sp[-1] = truth(sp[-1] != 0);
            pc = sp[-1] != 0 ? steps + pc->target : pc + 1;
            break;
        // The mirror case for a logical and: a 0 jumps and is itself the result, while a nonzero
        // value becomes 1 and the run falls through to the right operand.
        case Op::keepFalse:
            sp[-1] = truth(sp[-1] != 0);
            pc = sp[-1] == 0 ? steps + pc->target : pc + 1;
            break;

            // The two conversions to double differ once the top bit is set: with all bits set,
            // iToF gives -1.0 and uToF about 1.8e19. Negating an integer subtracts from 0 on
            // unsigned bits, so the lowest 64-bit integer gives itself without signed overflow.
            IVDB_UNARY(iToF, bitsOf(static_cast<double>(signedOf(x))))
            IVDB_UNARY(uToF, bitsOf(static_cast<double>(x)))
            IVDB_UNARY(fToI, static_cast<std::uint64_t>(Lang::truncateToInt64(realOf(x))))
            IVDB_UNARY(iNeg, 0 - x)
            IVDB_UNARY(fNeg, bitsOf(-realOf(x)))
            IVDB_UNARY(notL, truth(x == 0))

            // Integer arithmetic wraps: it is done on the unsigned bits.
            IVDB_BOTH(iAdd, l + r)
            IVDB_BOTH(iSub, l - r)
            IVDB_BOTH(iMul, l * r)
            IVDB_BOTH(iAnd, l & r)
            IVDB_BOTH(iOr, l | r)
            IVDB_BOTH(iXor, l ^ r)
            IVDB_BOTH(fAdd, bitsOf(realOf(l) + realOf(r)))
            IVDB_BOTH(fSub, bitsOf(realOf(l) - realOf(r)))
            IVDB_BOTH(fMul, bitsOf(realOf(l) * realOf(r)))
            IVDB_BOTH(fDiv, bitsOf(realOf(l) / realOf(r)))

            IVDB_BOTH(iEq, truth(l == r))
            IVDB_BOTH(iNe, truth(l != r))
            IVDB_BOTH(iLt, truth(signedOf(l) < signedOf(r)))
            IVDB_BOTH(iGt, truth(signedOf(l) > signedOf(r)))
            IVDB_BOTH(iLe, truth(signedOf(l) <= signedOf(r)))
            IVDB_BOTH(iGe, truth(signedOf(l) >= signedOf(r)))
            IVDB_BOTH(uLt, truth(l < r))
            IVDB_BOTH(uGt, truth(l > r))
            IVDB_BOTH(uLe, truth(l <= r))
            IVDB_BOTH(uGe, truth(l >= r))
            IVDB_BOTH(fEq, truth(realOf(l) == realOf(r)))
            IVDB_BOTH(fNe, truth(realOf(l) != realOf(r)))
            IVDB_BOTH(fLt, truth(realOf(l) < realOf(r)))
            IVDB_BOTH(fGt, truth(realOf(l) > realOf(r)))
            IVDB_BOTH(fLe, truth(realOf(l) <= realOf(r)))
            IVDB_BOTH(fGe, truth(realOf(l) >= realOf(r)))
            IVDB_BOTH(iAndL, truth(l != 0 && r != 0))
            IVDB_BOTH(iOrL, truth(l != 0 || r != 0))
        default:
            // Promises the compiler that no other op occurs, which spares a range check. A new op
            // needs a case above, since reaching this line is undefined behaviour.
            __builtin_unreachable();
        }
    }

#undef IVDB_BINARY
#undef IVDB_BINARY_K
#undef IVDB_BOTH
#undef IVDB_UNARY
#undef IVDB_PLACED
#undef IVDB_REAL_BINARY
#undef IVDB_WITH_REGISTER
#undef IVDB_WITH_READ
}

} // namespace Db::Vm
