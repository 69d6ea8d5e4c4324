// The evaluator's bitwise, comparison and logical operations. Their truth
// values are 0 or 1 of type i.

#include "Db/Vm/Code/Immediates.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Run/StepOperations.h"

namespace Db::Vm {

namespace {

// The operations, as every step computes them (StepOperations.h).
constexpr auto shiftRight = operation<Operation::iShr>;
// Shared by the stack, 32-bit and 64-bit forms of <<, so they differ just in where the count comes
// from.
constexpr auto shiftLeft = operation<Operation::iShl>;
// And, or and xor work bit by bit, so one definition serves both i and u.
constexpr auto bitAnd = operation<Operation::iAnd>;
constexpr auto bitOr = operation<Operation::iOr>;
constexpr auto bitXor = operation<Operation::iXor>;

// Two integers are equal when their bits are, whatever the sign, so i and u share these two.
constexpr auto equal = operation<Operation::iEq>;
constexpr auto notEqual = operation<Operation::iNe>;
// Order depends on the sign: -1 has the bits of 18446744073709551615, so -1 < 1 holds for iLess
// but not for uLess.
constexpr auto iLess = operation<Operation::iLt>;
constexpr auto iGreater = operation<Operation::iGt>;
constexpr auto iLessEqual = operation<Operation::iLe>;
constexpr auto iGreaterEqual = operation<Operation::iGe>;
constexpr auto uLess = operation<Operation::uLt>;
constexpr auto uGreater = operation<Operation::uGt>;
constexpr auto uLessEqual = operation<Operation::uLe>;
constexpr auto uGreaterEqual = operation<Operation::uGe>;
// Doubles need their own equality, as bits cannot decide it: 0.0 and -0.0 are equal numbers with
// different bits.
constexpr auto fEqual = operation<Operation::fEq>;
constexpr auto fNotEqual = operation<Operation::fNe>;
constexpr auto fLess = operation<Operation::fLt>;
constexpr auto fGreater = operation<Operation::fGt>;
constexpr auto fLessEqual = operation<Operation::fLe>;
constexpr auto fGreaterEqual = operation<Operation::fGe>;

// i and u test all 64 bits; f compares with 0.0, so -0.0 is false and a NaN
// true.
constexpr auto andL = operation<Operation::iAndL>;
constexpr auto orL = operation<Operation::iOrL>;
// Both operands are computed before this runs, so the && here skips a comparison at most, never
// the evaluation of an operand.
constexpr auto realAndL = [](std::uint64_t l, std::uint64_t r) { return truth(realOf(l) != 0.0 && realOf(r) != 0.0); };
constexpr auto realOrL = [](std::uint64_t l, std::uint64_t r) { return truth(realOf(l) != 0.0 || realOf(r) != 0.0); };

} // namespace

// ~ extends its 32-bit immediate with zeros for i too: ~-1 keeps the high 32
// bits set and clears the low ones.
void Evaluator::iComplement(Evaluator& e, Word) { e.unary([](std::uint64_t x) { return ~x; }); }
// The operand lies in the word, so this pushes a new value instead of changing the top one. For 5
// it pushes 0xFFFFFFFFFFFFFFFA, which is -6 as i.
void Evaluator::iComplementImm(Evaluator& e, Word w) { e.push(~zeroExtended(w.operand32())); }
// The extension already has 64 bits, so nothing is extended before the bits are inverted.
void Evaluator::iComplementImm64(Evaluator& e, Word w) { e.push(~e.extension(w)); }

// >> is logical for i as well; the count is the low 32 bits of R.
void Evaluator::iShr(Evaluator& e, Word) { e.binary(shiftRight); }
// The operand goes in without a choice of extension, since the count uses no more than its 32
// bits.
void Evaluator::iShrImm(Evaluator& e, Word w) { e.binaryWith(w.operand32(), shiftRight); }
void Evaluator::iShrImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), shiftRight); }
void Evaluator::iShl(Evaluator& e, Word) { e.binary(shiftLeft); }
void Evaluator::iShlImm(Evaluator& e, Word w) { e.binaryWith(w.operand32(), shiftLeft); }
void Evaluator::iShlImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), shiftLeft); }

void Evaluator::iAnd(Evaluator& e, Word) { e.binary(bitAnd); }
// Sign extension lets a negative mask keep the high half: with the immediate 0xFFFFFFFF, which is
// -1, L stays as it is.
void Evaluator::iAndImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), bitAnd); }
void Evaluator::iAndImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), bitAnd); }
// The same immediate 0xFFFFFFFF here clears the high 32 bits of L and keeps the low ones.
void Evaluator::uAndImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), bitAnd); }
void Evaluator::iOr(Evaluator& e, Word) { e.binary(bitOr); }
// An immediate of -1 sets all 64 bits of L; in uOrImm the same word sets the low 32 alone.
void Evaluator::iOrImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), bitOr); }
void Evaluator::iOrImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), bitOr); }
void Evaluator::uOrImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), bitOr); }
void Evaluator::iXor(Evaluator& e, Word) { e.binary(bitXor); }
// With -1 this flips all 64 bits, the same as ~ on L.
void Evaluator::iXorImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), bitXor); }
void Evaluator::iXorImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), bitXor); }
// With 0xFFFFFFFF this flips the low 32 bits and leaves the high ones alone.
void Evaluator::uXorImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), bitXor); }

// ! tests bits in every type, so !(-0.0) is 0.
void Evaluator::notL(Evaluator& e, Word) { e.unary(operation<Operation::notL>); }
// Whether the immediate is zero does not depend on its extension, so the raw 32 bits are enough.
void Evaluator::notLImm(Evaluator& e, Word w) { e.push(truth(w.operand32() == 0)); }
void Evaluator::notLImm64(Evaluator& e, Word w) { e.push(truth(e.extension(w) == 0)); }

void Evaluator::iEq(Evaluator& e, Word) { e.binary(equal); }
// A slot holding -1 has all 64 bits set, so the immediate must be sign-extended to match it.
void Evaluator::iEqImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), equal); }
void Evaluator::iEqImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), equal); }
// Here 0xFFFFFFFF means 4294967295, which a slot holding -1 does not equal. The 64-bit form needs
// no u twin, as there is nothing left to extend.
void Evaluator::uEqImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), equal); }
void Evaluator::fEq(Evaluator& e, Word) { e.binary(fEqual); }
// The immediate is first turned into the bits of a double, because the operation takes both
// operands as 64-bit slots.
void Evaluator::fEqImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), fEqual); }
// The extension is taken as the double's bits as they stand, without realImmediateBits.
void Evaluator::fEqImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), fEqual); }

void Evaluator::iNe(Evaluator& e, Word) { e.binary(notEqual); }
// Extended as in iEqImm; the two must agree, or == and != could both hold for the same operands.
void Evaluator::iNeImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), notEqual); }
void Evaluator::iNeImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), notEqual); }
void Evaluator::uNeImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), notEqual); }
void Evaluator::fNe(Evaluator& e, Word) { e.binary(fNotEqual); }
void Evaluator::fNeImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), fNotEqual); }
void Evaluator::fNeImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), fNotEqual); }

void Evaluator::iLt(Evaluator& e, Word) { e.binary(iLess); }
// Without the sign, -1 would count as 4294967295, and 0 < -1 would give 1 instead of 0.
void Evaluator::iLtImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), iLess); }
void Evaluator::iLtImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), iLess); }
void Evaluator::uLt(Evaluator& e, Word) { e.binary(uLess); }
void Evaluator::uLtImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), uLess); }
// Both 64-bit integer forms pass the same bits; uLess or iLess alone decides how they are ordered.
void Evaluator::uLtImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), uLess); }
void Evaluator::fLt(Evaluator& e, Word) { e.binary(fLess); }
void Evaluator::fLtImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), fLess); }
void Evaluator::fLtImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), fLess); }

// L is the left operand, so the order matters: 3 > 2 gives 1, and swapped operands would give 0.
void Evaluator::iGt(Evaluator& e, Word) { e.binary(iGreater); }
void Evaluator::iGtImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), iGreater); }
void Evaluator::iGtImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), iGreater); }
void Evaluator::uGt(Evaluator& e, Word) { e.binary(uGreater); }
// An immediate with its top bit set stays a large positive number: 5 > 0xFFFFFFFF gives 0, where
// iGtImm would compare with -1 and give 1.
void Evaluator::uGtImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), uGreater); }
void Evaluator::uGtImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), uGreater); }
void Evaluator::fGt(Evaluator& e, Word) { e.binary(fGreater); }
void Evaluator::fGtImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), fGreater); }
void Evaluator::fGtImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), fGreater); }

void Evaluator::iLe(Evaluator& e, Word) { e.binary(iLessEqual); }
void Evaluator::iLeImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), iLessEqual); }
void Evaluator::iLeImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), iLessEqual); }
void Evaluator::uLe(Evaluator& e, Word) { e.binary(uLessEqual); }
void Evaluator::uLeImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), uLessEqual); }
void Evaluator::uLeImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), uLessEqual); }
// Not to be replaced by the negation of fGt: with a NaN operand neither comparison of doubles
// holds.
void Evaluator::fLe(Evaluator& e, Word) { e.binary(fLessEqual); }
void Evaluator::fLeImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), fLessEqual); }
void Evaluator::fLeImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), fLessEqual); }

void Evaluator::iGe(Evaluator& e, Word) { e.binary(iGreaterEqual); }
// L = -1 with the immediate 0xFFFFFFFF gives 1, as both are then -1.
void Evaluator::iGeImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), iGreaterEqual); }
void Evaluator::iGeImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), iGreaterEqual); }
void Evaluator::uGe(Evaluator& e, Word) { e.binary(uGreaterEqual); }
void Evaluator::uGeImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), uGreaterEqual); }
void Evaluator::uGeImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), uGreaterEqual); }
void Evaluator::fGe(Evaluator& e, Word) { e.binary(fGreaterEqual); }
// Uses the same conversion as the other f comparisons, so one immediate means one number in all of
// them.
void Evaluator::fGeImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), fGreaterEqual); }
void Evaluator::fGeImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), fGreaterEqual); }

// && and || in i and u test the 32-bit immediate as it stands; form 3
// consumes its extension word whatever L holds.
void Evaluator::iAndL(Evaluator& e, Word) { e.binary(andL); }
void Evaluator::iAndLImm(Evaluator& e, Word w) { e.binaryWith(w.operand32(), andL); }
void Evaluator::iAndLImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), andL); }
// Needs the real test, since -0.0 has a bit set and andL would take it as true.
void Evaluator::fAndL(Evaluator& e, Word) { e.binary(realAndL); }
void Evaluator::fAndLImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), realAndL); }
void Evaluator::fAndLImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), realAndL); }
void Evaluator::iOrL(Evaluator& e, Word) { e.binary(orL); }
// As with !, any set bit makes the immediate true, so it needs no sign or zero extension chosen
// for it.
void Evaluator::iOrLImm(Evaluator& e, Word w) { e.binaryWith(w.operand32(), orL); }
void Evaluator::iOrLImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), orL); }
void Evaluator::fOrL(Evaluator& e, Word) { e.binary(realOrL); }
void Evaluator::fOrLImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), realOrL); }
// The extension is read as a double here: the bits of -0.0 count as false, though iOrLImm64 would
// take them as true.
void Evaluator::fOrLImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), realOrL); }

} // namespace Db::Vm
