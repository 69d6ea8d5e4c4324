#pragma once

// What each operation of the steps computes, written once: the handlers
// (Evaluator::iAdd, ...), the stack and K forms of the checked run and
// every fused form call compute<operation>(l, r), l the left operand (the
// lower on the stack) and r the right one, as the words order them. The
// list of steps (ProgramSteps.h) gives each step its operation.

#include "Db/Vm/Code/FunctionIdEnumerationTraits.h"
#include "Db/Vm/Code/Immediates.h"
#include "Lang/Truncation.h"

#include <cmath>
#include <cstdint>

namespace Db::Vm {

// The operations a step runs, and what a step that computes nothing does.
enum class Operation : std::uint8_t {
    end,         // the run stops
    generic,     // the word's handler
    none,        // nothing, or only a jump
    copy,        // pushes its left operand
    store,       // stores its left operand into the register its right one names
    test,        // pops its left operand as the condition of its jump
    keep,        // keeps its left operand as 0 or 1, the condition of its jump
    readKept,    // a read from the frame's own kept reads
    readPlace,   // a read from its place in the record view
    readElement, // a read of an element by the index on the stack
    call,        // a built-in function of the step's number arguments
    switchCase,  // goes to the case of its left operand
    iAdd, iSub, iMul, iAnd, iOr, iXor,
    fAdd, fSub, fMul, fDiv,
    iEq, iNe, iLt, iGt, iLe, iGe, uLt, uGt, uLe, uGe,
    fEq, fNe, fLt, fGt, fLe, fGe,
    iAndL, iOrL, iShl, iShr,
    min, max, sqrt,
    iToF, uToF, fToI, iNeg, fNeg, notL,
    // Run by handlers only.
    iDiv, uDiv, iMod, uMod,
};

namespace StepOperations {

// l + r and l * r whose NaN, when both operands are NaNs, is the left one's,
// quieted, as x86-64's instructions give it and as - and / give it. The
// compiler takes + and * as commutative and may swap the operands wherever
// one is inlined, which would keep the right NaN in one copy and the left
// one in another; the instruction is pinned to the words' order. Two
// alternatives rather than "xm" let the compiler read r from memory where
// the operator would.
inline double sum(double l, double r)
{
#if defined(__x86_64__) && defined(__SSE2_MATH__)
    asm("addsd %1, %0" : "+x,x"(l) : "x,m"(r));
    return l;
#else
    const double result = l + r;
    return result == result ? result : std::isnan(l) ? l + 0.0 : r + 0.0;
#endif
}

inline double product(double l, double r)
{
#if defined(__x86_64__) && defined(__SSE2_MATH__)
    asm("mulsd %1, %0" : "+x,x"(l) : "x,m"(r));
    return l;
#else
    const double result = l * r;
    return result == result ? result : std::isnan(l) ? l + 0.0 : r + 0.0;
#endif
}

} // namespace StepOperations

// The result of operation O over l and r (a unary operation reads l alone).
// Integer arithmetic wraps: it is done on the unsigned bits. Comparisons and
// logical operations give 0 or 1 of type i; a comparison with a NaN holds
// only for fNe. Shifts are logical both ways (shiftedLeft, shiftedRight).
// REQUIRES: for iDiv, uDiv, iMod and uMod, r is not 0.
template <Operation O>
[[gnu::always_inline]] inline std::uint64_t compute(std::uint64_t l, std::uint64_t r = 0)
{
    using enum Operation;
    if constexpr (O == iAdd)
        return l + r;
    else if constexpr (O == iSub)
        return l - r;
    else if constexpr (O == iMul)
        return l * r;
    else if constexpr (O == iAnd)
        return l & r;
    else if constexpr (O == iOr)
        return l | r;
    else if constexpr (O == iXor)
        return l ^ r;
    else if constexpr (O == fAdd)
        return bitsOf(StepOperations::sum(realOf(l), realOf(r)));
    else if constexpr (O == fSub)
        return bitsOf(realOf(l) - realOf(r));
    else if constexpr (O == fMul)
        return bitsOf(StepOperations::product(realOf(l), realOf(r)));
    else if constexpr (O == fDiv)
        return bitsOf(realOf(l) / realOf(r));
    else if constexpr (O == iEq)
        return truth(l == r);
    else if constexpr (O == iNe)
        return truth(l != r);
    else if constexpr (O == iLt)
        return truth(signedOf(l) < signedOf(r));
    else if constexpr (O == iGt)
        return truth(signedOf(l) > signedOf(r));
    else if constexpr (O == iLe)
        return truth(signedOf(l) <= signedOf(r));
    else if constexpr (O == iGe)
        return truth(signedOf(l) >= signedOf(r));
    else if constexpr (O == uLt)
        return truth(l < r);
    else if constexpr (O == uGt)
        return truth(l > r);
    else if constexpr (O == uLe)
        return truth(l <= r);
    else if constexpr (O == uGe)
        return truth(l >= r);
    else if constexpr (O == fEq)
        return truth(realOf(l) == realOf(r));
    else if constexpr (O == fNe)
        return truth(realOf(l) != realOf(r));
    else if constexpr (O == fLt)
        return truth(realOf(l) < realOf(r));
    else if constexpr (O == fGt)
        return truth(realOf(l) > realOf(r));
    else if constexpr (O == fLe)
        return truth(realOf(l) <= realOf(r));
    else if constexpr (O == fGe)
        return truth(realOf(l) >= realOf(r));
    else if constexpr (O == iAndL)
        return truth(l != 0 && r != 0);
    else if constexpr (O == iOrL)
        return truth(l != 0 || r != 0);
    else if constexpr (O == iShl)
        return shiftedLeft(l, r);
    else if constexpr (O == iShr)
        return shiftedRight(l, r);
    else if constexpr (O == min)
        return bitsOf(FunctionIdEnumerationTraits::minimum(realOf(l), realOf(r)));
    else if constexpr (O == max)
        return bitsOf(FunctionIdEnumerationTraits::maximum(realOf(l), realOf(r)));
    else if constexpr (O == sqrt)
        return bitsOf(std::sqrt(realOf(l)));
    else if constexpr (O == iToF)
        return bitsOf(static_cast<double>(signedOf(l)));
    else if constexpr (O == uToF)
        return bitsOf(static_cast<double>(l));
    else if constexpr (O == fToI)
        // NaN and values out of the signed range give 0x8000000000000000.
        return static_cast<std::uint64_t>(Lang::truncateToInt64(realOf(l)));
    else if constexpr (O == iNeg)
        return 0 - l;
    else if constexpr (O == fNeg)
        return bitsOf(-realOf(l));
    else if constexpr (O == notL)
        // Tests bits in every type, so !(-0.0) is 0.
        return truth(l == 0);
    else if constexpr (O == iDiv)
        // The smallest value divided by -1 wraps to itself.
        return signedOf(r) == -1 ? 0 - l : static_cast<std::uint64_t>(signedOf(l) / signedOf(r));
    else if constexpr (O == uDiv)
        return l / r;
    else if constexpr (O == iMod)
        return signedOf(r) == -1 ? 0 : static_cast<std::uint64_t>(signedOf(l) % signedOf(r));
    else if constexpr (O == uMod)
        return l % r;
    else
        static_assert(O == iAdd, "the operation computes no value");
}

// compute<O> as a callable, for the handlers' binary and unary forms.
template <Operation O>
constexpr auto operation = [](std::uint64_t l, std::uint64_t r = 0) { return compute<O>(l, r); };

} // namespace Db::Vm
