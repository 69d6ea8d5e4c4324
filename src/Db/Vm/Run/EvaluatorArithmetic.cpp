// The evaluator's casts, register load and arithmetic.

#include "Db/Vm/Code/Immediates.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Run/StepOperations.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Lang/Truncation.h"

namespace Db::Vm {

namespace {

// The target type of a cast word; any other than i, u and f throws from the
// named handler.
[[noreturn, gnu::noinline]] void badCast(const char* handler)
{
    // The handler's name travels down to here because many handlers share this throw, and the name
    // is what tells which of them failed.
    LANG_THROW(handler, Lang::Exception("Bad Type Cast Instruction"));
}

[[noreturn, gnu::noinline]] void divideByZero(const char* handler)
{
    LANG_THROW(handler, Lang::Exception("Divide by zero"));
}

// The single comparison relies on typeF being the highest of the three type codes. Callers test
// for typeF, or for typeI and typeU, and let a final else take what is left, so this check has to
// come before they choose a conversion.
inline std::uint16_t castTarget(Word word, const char* handler)
{
    const std::uint16_t target = word.operand16();
    if (target > typeF) [[unlikely]]
        badCast(handler);
    return target;
}

// The divisor, once it is known not to be 0.
inline std::uint64_t checkedDivisor(std::uint64_t divisor, const char* handler)
{
    if (divisor == 0) [[unlikely]]
        divideByZero(handler);
    return divisor;
}

// The stack form's cast of an i value to f, whatever its 32-bit operand.
inline bool isIntToDouble(Word w)
{
    // Byte 0 holds the opcode, byte 1 the source type and the 16-bit operand the target, so all
    // three must match before iCastImm may absorb the word.
    return w.bytes[0] == static_cast<std::uint8_t>(Opcode::cast) && w.bytes[1] == typeI && w.operand16() == typeF;
}

// NaN and values out of the signed range give 0x8000000000000000, also when
// the target is u.
constexpr std::uint64_t truncated(double value) { return static_cast<std::uint64_t>(Lang::truncateToInt64(value)); }

// The operations, as every step computes them (StepOperations.h).
constexpr auto add = operation<Operation::iAdd>;
// Add, subtract and multiply serve i and u alike, because the low 64 bits of the result are the
// same for both readings. Quotient and remainder differ by sign and need the separate pairs below.
constexpr auto subtract = operation<Operation::iSub>;
constexpr auto multiply = operation<Operation::iMul>;
constexpr auto fAddOp = operation<Operation::fAdd>;
constexpr auto fSubOp = operation<Operation::fSub>;
constexpr auto fMulOp = operation<Operation::fMul>;
constexpr auto fDivOp = operation<Operation::fDiv>;
constexpr auto signedQuotient = operation<Operation::iDiv>;
constexpr auto signedRemainder = operation<Operation::iMod>;
constexpr auto unsignedQuotient = operation<Operation::uDiv>;
constexpr auto unsignedRemainder = operation<Operation::uMod>;

} // namespace

// Casts: the word's type is the source, the 16-bit operand the target. The
// stack form converts the top in place, the immediate forms push.

void Evaluator::iCast(Evaluator& e, Word w)
{
    // An i value and a u value share the same 64 bits, so only the target f changes the stack
    // slot. For i and u the value stays as it is.
    if (castTarget(w, "Db::Vm::Evaluator::iCast") == typeF)
        e.unary(operation<Operation::iToF>);
    else
        e.top();
}

void Evaluator::iCastImm(Evaluator& e, Word w)
{
    const std::uint16_t target = castTarget(w, "Db::Vm::Evaluator::iCastImm");
    // One operand gives three results: 0xFFFFFFFF is pushed as -1 for i, as 4294967295 for u and
    // as -1.0 for f.
    const std::uint32_t value = w.operand32();
    // The position already points at the word after this one, and it must be compared with m_end
    // before it is dereferenced, since the cast may be the last word of the code.
    if (target == typeI && e.m_position < e.m_end && isIntToDouble(*e.m_position)) {
        // A constant of a double operation: the push and the cast after it
        // run as one, with the cast's result.
        ++e.m_position;
        // Every 32-bit integer is exact in a double, so converting directly gives what pushing the
        // i value and then casting it would give. Operand 0xFFFFFFFE followed by the i to f cast
        // pushes -2.0, and the second word is skipped.
        e.push(bitsOf(static_cast<double>(static_cast<std::int32_t>(value))));
    } else if (target == typeI)
        e.push(signExtended(value));
    else if (target == typeU)
        e.push(zeroExtended(value));
    else
        e.push(bitsOf(static_cast<double>(static_cast<std::int32_t>(value))));
}

void Evaluator::iCastImm64(Evaluator& e, Word w)
{
    // The target is checked before the extension is taken, so a bad type throws first.
    const std::uint16_t target = castTarget(w, "Db::Vm::Evaluator::iCastImm64");
    const std::uint64_t value = e.extension(w);
    // The conversion to f reads the value as signed. Beyond 2^53 a double can't hold every
    // integer, so large values may be rounded.
    e.push(target == typeF ? bitsOf(static_cast<double>(signedOf(value))) : value);
}

void Evaluator::uCast(Evaluator& e, Word w)
{
    if (castTarget(w, "Db::Vm::Evaluator::uCast") == typeF)
        e.unary(operation<Operation::uToF>);
    else
        e.top();
}

void Evaluator::uCastImm(Evaluator& e, Word w)
{
    const std::uint16_t target = castTarget(w, "Db::Vm::Evaluator::uCastImm");
    const std::uint32_t value = w.operand32();
    // The operand is zero-extended for target i as well: 0xFFFFFFFF becomes 4294967295 here, where
    // iCastImm pushes -1.
    e.push(target == typeF ? bitsOf(static_cast<double>(value)) : zeroExtended(value));
}

void Evaluator::uCastImm64(Evaluator& e, Word w)
{
    const std::uint16_t target = castTarget(w, "Db::Vm::Evaluator::uCastImm64");
    const std::uint64_t value = e.extension(w);
    // The value is converted as unsigned: all 64 bits set gives 18446744073709551616.0 after
    // rounding, not the -1.0 of iCastImm64.
    e.push(target == typeF ? bitsOf(static_cast<double>(value)) : value);
}

void Evaluator::fCast(Evaluator& e, Word w)
{
    // Targets i and u share one conversion, so the target decides only whether the top is
    // converted at all.
    if (castTarget(w, "Db::Vm::Evaluator::fCast") == typeF)
        e.top();
    else
        e.unary(operation<Operation::fToI>);
}

void Evaluator::fCastImm(Evaluator& e, Word w)
{
    const std::uint16_t target = castTarget(w, "Db::Vm::Evaluator::fCastImm");
    const double value = widened(w.operand32());
    // A negative value cast to u keeps the signed result's bits: -2.0 becomes 0xFFFFFFFFFFFFFFFE.
    e.push(target == typeF ? bitsOf(value) : truncated(value));
}

void Evaluator::fCastImm64(Evaluator& e, Word w)
{
    const std::uint16_t target = castTarget(w, "Db::Vm::Evaluator::fCastImm64");
    const std::uint64_t value = e.extension(w);
    // For target f the bits are pushed without passing through a double; only truncation needs the
    // value itself.
    e.push(target == typeF ? value : truncated(realOf(value)));
}

void Evaluator::loadRegister(Evaluator& e, Word w)
{
    // The register number sits in the word's last byte, whereas mov takes its number from byte 4.
    // Valid numbers run from 0 to registerCount - 1, and the check must precede the read.
    const std::uint8_t number = w.bytes[7];
    if (number >= registerCount)
        invalid(e, w);
    e.push(e.registerValue(number));
}

// Negation. The i immediate is negated as a 32-bit number, then extended; the
// u immediate is extended with its sign, then negated.

void Evaluator::iNeg(Evaluator& e, Word) { e.unary(operation<Operation::iNeg>); }
void Evaluator::iNegImm(Evaluator& e, Word w) { e.push(signExtended(0u - w.operand32())); }
void Evaluator::iNegImm64(Evaluator& e, Word w) { e.push(0 - e.extension(w)); }
// The order of the two steps matters for one operand, 0x80000000: iNegImm wraps in 32 bits and
// pushes -2147483648, while this form pushes +2147483648.
void Evaluator::uNegImm(Evaluator& e, Word w) { e.push(0 - signExtended(w.operand32())); }
void Evaluator::fNeg(Evaluator& e, Word) { e.unary(operation<Operation::fNeg>); }
// Unary minus flips the sign of zero too, giving -0.0, which subtracting from 0.0 would not.
void Evaluator::fNegImm(Evaluator& e, Word w) { e.push(bitsOf(-widened(w.operand32()))); }
void Evaluator::fNegImm64(Evaluator& e, Word w) { e.push(bitsOf(-realOf(e.extension(w)))); }

// Unsigned arithmetic wraps, so all bits set plus 1 gives 0, which fits both -1 as i and the
// largest u.
void Evaluator::iInc(Evaluator& e, Word) { e.unary([](std::uint64_t x) { return x + 1; }); }
// From 2^53 upwards adding 1.0 can round back to the same value, so a loop counting in f may stop
// advancing there.
void Evaluator::fInc(Evaluator& e, Word) { e.unary([](std::uint64_t x) { return bitsOf(realOf(x) + 1.0); }); }
void Evaluator::iDec(Evaluator& e, Word) { e.unary([](std::uint64_t x) { return x - 1; }); }
void Evaluator::fDec(Evaluator& e, Word) { e.unary([](std::uint64_t x) { return bitsOf(realOf(x) - 1.0); }); }

void Evaluator::iAdd(Evaluator& e, Word) { e.binary(add); }
// The extension sets i and u apart: with 5 on top and operand 0xFFFFFFFF this form gives 4, and
// uAddImm gives 4294967300.
void Evaluator::iAddImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), add); }
void Evaluator::iAddImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), add); }
void Evaluator::uAddImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), add); }
void Evaluator::fAdd(Evaluator& e, Word) { e.binary(fAddOp); }
// The operations take and return raw 64-bit patterns, so the 32-bit immediate must first become
// the bits of a double. The 64-bit form passes its extension on unchanged.
void Evaluator::fAddImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), fAddOp); }
void Evaluator::fAddImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), fAddOp); }

void Evaluator::iSub(Evaluator& e, Word) { e.binary(subtract); }
// The immediate is the right operand: 10 on top and immediate 3 leave 7.
void Evaluator::iSubImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), subtract); }
void Evaluator::iSubImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), subtract); }
void Evaluator::uSubImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), subtract); }
void Evaluator::fSub(Evaluator& e, Word) { e.binary(fSubOp); }
void Evaluator::fSubImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), fSubOp); }
void Evaluator::fSubImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), fSubOp); }

void Evaluator::iMul(Evaluator& e, Word) { e.binary(multiply); }
void Evaluator::iMulImm(Evaluator& e, Word w) { e.binaryWith(signExtended(w.operand32()), multiply); }
void Evaluator::iMulImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), multiply); }
// With 2 on top and operand 0xFFFFFFFF the result is 8589934590, where iMulImm gives -2.
void Evaluator::uMulImm(Evaluator& e, Word w) { e.binaryWith(zeroExtended(w.operand32()), multiply); }
void Evaluator::fMul(Evaluator& e, Word) { e.binary(fMulOp); }
void Evaluator::fMulImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), fMulOp); }
void Evaluator::fMulImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), fMulOp); }

// Division and remainder: in the stack form the divisor is popped before it
// is checked.

void Evaluator::iDiv(Evaluator& e, Word)
{
    // Popping the divisor exposes the dividend as the new top, which binaryWith then combines with
    // it: 8 pushed before 2 leaves 4. On a zero divisor the dividend is still on the stack when
    // the throw happens.
    e.binaryWith(checkedDivisor(e.pop(), "Db::Vm::Evaluator::iDiv"), signedQuotient);
}

void Evaluator::iDivImm(Evaluator& e, Word w)
{
    // Extending never turns a nonzero operand into 0, so checking afterwards is enough. The check
    // also runs before the stack is touched.
    e.binaryWith(checkedDivisor(signExtended(w.operand32()), "Db::Vm::Evaluator::iDivImm"), signedQuotient);
}

void Evaluator::iDivImm64(Evaluator& e, Word w)
{
    e.binaryWith(checkedDivisor(e.extension(w), "Db::Vm::Evaluator::iDivImm64"), signedQuotient);
}

void Evaluator::uDiv(Evaluator& e, Word)
{
    // The same bits divide differently by sign: 0xFFFFFFFFFFFFFFFE by 2 is 0x7FFFFFFFFFFFFFFF
    // here, but -1 in iDiv.
    e.binaryWith(checkedDivisor(e.pop(), "Db::Vm::Evaluator::uDiv"), unsignedQuotient);
}

void Evaluator::uDivImm(Evaluator& e, Word w)
{
    e.binaryWith(checkedDivisor(zeroExtended(w.operand32()), "Db::Vm::Evaluator::uDivImm"), unsignedQuotient);
}

void Evaluator::uDivImm64(Evaluator& e, Word w)
{
    e.binaryWith(checkedDivisor(e.extension(w), "Db::Vm::Evaluator::uDivImm64"), unsignedQuotient);
}

// The f forms make no zero check, as IEEE 754 division by zero yields an infinity or NaN instead
// of trapping.
void Evaluator::fDiv(Evaluator& e, Word) { e.binary(fDivOp); }
void Evaluator::fDivImm(Evaluator& e, Word w) { e.binaryWith(realImmediateBits(w.operand32()), fDivOp); }
void Evaluator::fDivImm64(Evaluator& e, Word w) { e.binaryWith(e.extension(w), fDivOp); }

void Evaluator::iMod(Evaluator& e, Word)
{
    e.binaryWith(checkedDivisor(e.pop(), "Db::Vm::Evaluator::iMod"), signedRemainder);
}

void Evaluator::iModImm(Evaluator& e, Word w)
{
    e.binaryWith(checkedDivisor(signExtended(w.operand32()), "Db::Vm::Evaluator::iModImm"), signedRemainder);
}

void Evaluator::iModImm64(Evaluator& e, Word w)
{
    e.binaryWith(checkedDivisor(e.extension(w), "Db::Vm::Evaluator::iModImm64"), signedRemainder);
}

void Evaluator::uMod(Evaluator& e, Word)
{
    // All bits set modulo 10 is 5 here, because the dividend counts as 18446744073709551615 and
    // not as -1.
    e.binaryWith(checkedDivisor(e.pop(), "Db::Vm::Evaluator::uMod"), unsignedRemainder);
}

void Evaluator::uModImm(Evaluator& e, Word w)
{
    // Operand 0xFFFFFFFF is the divisor 4294967295, whereas iModImm would divide by -1.
    e.binaryWith(checkedDivisor(zeroExtended(w.operand32()), "Db::Vm::Evaluator::uModImm"), unsignedRemainder);
}

void Evaluator::uModImm64(Evaluator& e, Word w)
{
    e.binaryWith(checkedDivisor(e.extension(w), "Db::Vm::Evaluator::uModImm64"), unsignedRemainder);
}

} // namespace Db::Vm
