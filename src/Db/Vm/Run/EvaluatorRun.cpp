// The evaluator's run of checked programs: the check proved every stack
// access, jump, register and immediate of the inline steps on every path
// that reaches them, so they run here on a stack pointer of their own; the
// others run through the same handlers execute dispatches to, with their
// checks. Each step takes and gives the values its definition in the list
// of steps says (ProgramSteps.h), and a register is stored and read as the
// handlers store and read it (storeRegister, registerValue).

#include "Db/View/ContextFrame.h"
#include "Db/View/ReadPlace.h"
#include "Db/Vm/Code/FunctionId.h"
#include "Db/Vm/Code/Immediates.h"
#include "Db/Vm/Code/WordFlags.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Lang/Truncation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <vector>

namespace Db::Vm {

const Program::Step* Evaluator::runHandler(const Program& program, const Program::Step* step,
                                           const std::uint64_t* sp)
{
    const Word* const words = program.words().data();
    const Program::Step* const steps = program.steps().data();
    m_top = static_cast<std::int32_t>(sp - m_stack) - 1;
    m_position = words + (step - steps) + 1;
    m_end = words + program.words().size();
    handlerOf(step->word)(*this, step->word);
    return steps + (m_position - words);
}

void Evaluator::runChecked(const Program& program)
{
    program.refuse();
    m_baseFrame = m_topFrame; // a fresh evaluator holds no frame
    // The places of the reads the words make, kept by the frame while its
    // buffer and layout stay: a read of one is a load while the run stays at
    // the frame it started from. A handler may evaluate another formula over
    // the same frame or move the top frame, so they are asked for again
    // after every handler.
    static constexpr ReadPlace noPlaces[Program::maxReads] = {};
    static_assert(Program::maxReads <= ContextFrame::maxKeptPlaces);
    const std::uint64_t readsKey = m_frame != nullptr ? program.readsKey() : 0;
#define IVDB_PLACES()                                                                                          \
    (readsKey != 0 ? m_frame->keptReadPlaces(readsKey, program.reads())                                        \
                   : ContextFrame::ReadPlaces{nullptr, noPlaces, false})
    ContextFrame::ReadPlaces placed = IVDB_PLACES();

    // Each step goes to its label through the table of the way the reads
    // go: the checked labels test each place and the top frame, the placed
    // ones read.
#define IVDB_CHECKED_LABEL(name, placed, needs, pushes) &&checked_##name,
#define IVDB_PLACED_LABEL(name, placed, needs, pushes) &&checked_##placed,
    static void* const checkedTable[] = {IVDB_PROGRAM_STEPS(IVDB_CHECKED_LABEL)};
    static void* const placedTable[] = {IVDB_PROGRAM_STEPS(IVDB_PLACED_LABEL)};
    // A placed read goes on at the label of its conversion (conversionOf):
    // the unit read as its kind, pushed as the slot's operand type.
    // A field's bits first become its unit (fieldConversionOf).
#define IVDB_CONVERSION_ENTRIES(kind, T) &&convert_##kind##_0, &&convert_##kind##_1, &&convert_##kind##_2,
#define IVDB_FIELD_ENTRIES(kind, T) &&field_##kind##_0, &&field_##kind##_1, &&field_##kind##_2,
#define IVDB_SIGNED_FIELD_ENTRIES(kind, T) &&signedField_##kind##_0, &&signedField_##kind##_1, &&signedField_##kind##_2,
    static void* const conversionTable[] = {&&noConversion, IVDB_UNIT_KINDS(IVDB_CONVERSION_ENTRIES)
                                            IVDB_UNIT_KINDS(IVDB_FIELD_ENTRIES)
                                            IVDB_UNIT_KINDS(IVDB_SIGNED_FIELD_ENTRIES)};
#undef IVDB_CONVERSION_ENTRIES
#undef IVDB_FIELD_ENTRIES
#undef IVDB_SIGNED_FIELD_ENTRIES
    static_assert(std::size(conversionTable) == fieldConversionOf(unitConversions, true) + 1u);
    const std::uint8_t* unit = nullptr; // the bytes of the unit a placed read reads
#undef IVDB_CHECKED_LABEL
#undef IVDB_PLACED_LABEL
    // The run starts at the base frame.
    const bool placedNow = placed.bytewise;
    void* const* table = placedNow ? placedTable : checkedTable;
    const Program::Step* const steps = placedNow ? program.placedSteps() : program.steps().data();
    const Program::Step* pc = placedNow ? program.placedEntry() : program.entry();
    std::uint64_t* sp = m_stack; // one past the top value

#define IVDB_NEXT() goto* table[static_cast<std::uint8_t>(pc->op)]
// After a step through a handler: the places again, and the table they
// take. Steps of their own are taken from the start or not at all.
#define IVDB_AFTER_HANDLER()                                                                                   \
    do {                                                                                                       \
        sp = stackEnd();                                                                                       \
        placed = IVDB_PLACES();                                                                                \
        table = !program.placedStepsApart() && placed.bytewise && m_topFrame == m_baseFrame ? placedTable      \
                                                                                          : checkedTable;      \
        IVDB_NEXT();                                                                                           \
    } while (false)
// Replaces the top two values l and r by expression, or the top value l by
// expression over the step's operand r.
#define IVDB_BINARY(name, expression)                                                                          \
    checked_##name : {                                                                                         \
        const std::uint64_t r = *--sp;                                                                         \
        const std::uint64_t l = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        ++pc;                                                                                                  \
        IVDB_NEXT();                                                                                           \
    }
#define IVDB_BINARY_K(name, expression)                                                                        \
    checked_##name : {                                                                                         \
        const std::uint64_t r = pc->value;                                                                     \
        const std::uint64_t l = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        pc += pc->length;                                                                                      \
        IVDB_NEXT();                                                                                           \
    }
#define IVDB_BOTH(name, expression) IVDB_BINARY(name, expression) IVDB_BINARY_K(name##K, expression)
// The double operations that have K forms.
#define IVDB_REAL_CONSTANT(X)                                                                                  \
    X(fAdd, bitsOf(realOf(l) + realOf(r)))                                                                     \
    X(fSub, bitsOf(realOf(l) - realOf(r)))                                                                     \
    X(fMul, bitsOf(realOf(l) * realOf(r)))                                                                     \
    X(fDiv, bitsOf(realOf(l) / realOf(r)))                                                                     \
    X(fEq, truth(realOf(l) == realOf(r)))                                                                      \
    X(fNe, truth(realOf(l) != realOf(r)))                                                                      \
    X(fLt, truth(realOf(l) < realOf(r)))                                                                       \
    X(fGt, truth(realOf(l) > realOf(r)))                                                                       \
    X(fLe, truth(realOf(l) <= realOf(r)))                                                                      \
    X(fGe, truth(realOf(l) >= realOf(r)))
// The same and min and max, with their right operand r from another place
// than the stack.
#define IVDB_REAL_BINARY(X)                                                                                    \
    IVDB_REAL_CONSTANT(X)                                                                                      \
    X(min, bitsOf(FunctionIdEnumerationTraits::minimum(realOf(l), realOf(r))))                                 \
    X(max, bitsOf(FunctionIdEnumerationTraits::maximum(realOf(l), realOf(r))))
// The right operand from register number.
#define IVDB_WITH_REGISTER(name, expression)                                                                   \
    checked_##name##R : {                                                                                      \
        const std::uint64_t r = registerValue(pc->number);                                                     \
        const std::uint64_t l = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        pc += Program::pairLength;                                                                             \
        IVDB_NEXT();                                                                                           \
    }
// The bits of raw double read number as bits; without its place, or away from
// the base frame, the read goes through its handler, and the operation's
// own step follows.
#define IVDB_CHECKED_READ(bits, number)                                                                        \
    const ReadPlace& bits##Place = placed.places[number];                                                      \
    if (!bits##Place.placed() || m_topFrame != m_baseFrame) [[unlikely]]                                       \
        goto readThroughHandler;                                                                               \
    const std::uint64_t bits = bitsOf(bits##Place.read(placed.first))
// The right operand from raw double read number.
#define IVDB_WITH_READ(name, expression)                                                                       \
    checked_##name##M : {                                                                                      \
        IVDB_CHECKED_READ(r, pc->number);                                                                      \
        const std::uint64_t l = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        pc += pc->length;                                                                                      \
        IVDB_NEXT();                                                                                           \
    }
#define IVDB_WITH_PLACED_READ(name, expression)                                                                \
    checked_##name##MPlaced : {                                                                                \
        const std::uint64_t r = placed.bits(pc->number);                                                       \
        const std::uint64_t l = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        pc += pc->length;                                                                                      \
        IVDB_NEXT();                                                                                           \
    }
// Both operands from raw double reads: number, then value.
#define IVDB_WITH_READS(name, expression)                                                                      \
    checked_##name##MM : {                                                                                     \
        IVDB_CHECKED_READ(l, pc->number);                                                                      \
        IVDB_CHECKED_READ(r, pc->value);                                                                       \
        *sp++ = (expression);                                                                                  \
        pc += pc->length;                                                                                      \
        IVDB_NEXT();                                                                                           \
    }
#define IVDB_WITH_PLACED_READS(name, expression)                                                               \
    checked_##name##MMPlaced : {                                                                               \
        const std::uint64_t l = placed.bits(pc->number);                                                       \
        const std::uint64_t r = placed.bits(pc->value);                                                        \
        *sp++ = (expression);                                                                                  \
        pc += pc->length;                                                                                      \
        IVDB_NEXT();                                                                                           \
    }
// The left operand from raw double read number, the right one the step's value.
#define IVDB_READ_CONSTANT(name, expression)                                                                   \
    checked_##name##MK : {                                                                                     \
        IVDB_CHECKED_READ(l, pc->number);                                                                      \
        const std::uint64_t r = pc->value;                                                                     \
        *sp++ = (expression);                                                                                  \
        pc += pc->length;                                                                                      \
        IVDB_NEXT();                                                                                           \
    }                                                                                                          \
    checked_##name##MKPlaced : {                                                                               \
        const std::uint64_t l = placed.bits(pc->number);                                                       \
        const std::uint64_t r = pc->value;                                                                     \
        *sp++ = (expression);                                                                                  \
        pc += pc->length;                                                                                      \
        IVDB_NEXT();                                                                                           \
    }
// The comparisons of two raw double reads, and the branch after them when it
// goes to target on holds.
#define IVDB_COMPARISON(X)                                                                                     \
    X(fEq, realOf(l) == realOf(r))                                                                             \
    X(fNe, realOf(l) != realOf(r))                                                                             \
    X(fLt, realOf(l) < realOf(r))                                                                              \
    X(fGt, realOf(l) > realOf(r))                                                                              \
    X(fLe, realOf(l) <= realOf(r))                                                                             \
    X(fGe, realOf(l) >= realOf(r))
#define IVDB_BRANCH_ON_READS(name, condition, holds, suffix)                                                   \
    checked_##name##MM##suffix : {                                                                             \
        IVDB_CHECKED_READ(l, pc->number);                                                                      \
        IVDB_CHECKED_READ(r, pc->value);                                                                       \
        pc = (condition) == holds ? steps + pc->target : pc + pc->length;                                      \
        IVDB_NEXT();                                                                                           \
    }                                                                                                          \
    checked_##name##MM##suffix##Placed : {                                                                     \
        const std::uint64_t l = placed.bits(pc->number);                                                       \
        const std::uint64_t r = placed.bits(pc->value);                                                        \
        pc = (condition) == holds ? steps + pc->target : pc + pc->length;                                      \
        IVDB_NEXT();                                                                                           \
    }
#define IVDB_BRANCH_TRUE(name, condition) IVDB_BRANCH_ON_READS(name, condition, true, T)
#define IVDB_BRANCH_FALSE(name, condition) IVDB_BRANCH_ON_READS(name, condition, false, F)
#define IVDB_UNARY(name, expression)                                                                           \
    checked_##name : {                                                                                         \
        const std::uint64_t x = sp[-1];                                                                        \
        sp[-1] = (expression);                                                                                 \
        ++pc;                                                                                                  \
        IVDB_NEXT();                                                                                           \
    }

    IVDB_NEXT();

checked_end:
    m_top = static_cast<std::int32_t>(sp - m_stack) - 1;
    // The top frame back at the base frame, as resetTopFrame does.
    m_topFrame = m_baseFrame;
    if (m_topHeld.get() != nullptr)
        m_topHeld = m_baseHeld;
    return;
checked_generic:
    pc = runHandler(program, pc, sp);
    IVDB_AFTER_HANDLER();
checked_nop:
    ++pc;
    IVDB_NEXT();
checked_push:
    *sp++ = pc->value;
    pc += pc->length;
    IVDB_NEXT();
checked_loadRegister:
    *sp++ = registerValue(pc->number);
    ++pc;
    IVDB_NEXT();
checked_mov:
    storeRegister(pc->number, *--sp);
    ++pc;
    IVDB_NEXT();
checked_readDouble: {
    const ReadPlace& place = placed.places[pc->number];
    if (!place.placed() || m_topFrame != m_baseFrame) [[unlikely]]
        goto readThroughHandler;
    *sp++ = bitsOf(place.read(placed.first));
    pc += pc->length;
    IVDB_NEXT();
}
checked_readDoublePlaced:
    *sp++ = placed.bits(pc->number);
    pc += pc->length;
    IVDB_NEXT();
checked_readKept: {
    // From the place the top frame keeps; a read not yet placed goes
    // through its handler, which places it.
    const Word word = pc->word;
    const bool indexed = (word.operand16() & indexedFlag) != 0;
    std::uint64_t slot = 0;
    if (m_topFrame != m_baseFrame || m_topFrame == nullptr ||
        !m_topFrame->readKeptMember(static_cast<std::int32_t>(word.operand32()), indexed,
                                    indexed ? static_cast<std::uint32_t>(sp[-1]) : 0, word.operandType(), slot))
        [[unlikely]]
        goto readThroughHandler;
    if (indexed)
        sp[-1] = slot;
    else
        *sp++ = slot;
    ++pc;
    IVDB_NEXT();
}
checked_readPlace: {
    const ReadPlace& place = placed.places[pc->value];
    if (!place.placed() || m_topFrame != m_baseFrame) [[unlikely]]
        goto readKeptOrThroughHandler;
    goto checked_readPlacePlaced;
}
checked_readPlacePlaced: {
    const ReadPlace& place = placed.places[pc->value];
    unit = placed.first + place.byte;
    goto* conversionTable[place.conversion];
}
checked_readElement: {
    const ReadPlace& place = placed.places[pc->value];
    if (!place.placed() || m_topFrame != m_baseFrame || static_cast<std::uint32_t>(sp[-1]) >= place.count)
        [[unlikely]]
        goto readKeptOrThroughHandler;
    goto checked_readElementPlaced;
}
checked_readElementPlaced: {
    // An index out of range throws from its handler.
    const ReadPlace& place = placed.places[pc->value];
    const auto index = static_cast<std::uint32_t>(sp[-1]);
    if (index >= place.count) [[unlikely]]
        goto readThroughHandler;
    --sp; // the index
    unit = placed.first + place.byte + std::size_t{index} * place.stride;
    goto* conversionTable[place.conversion];
}
    // The unit at unit pushed as the read's slot, and the step after the read.
#define IVDB_CONVERSION_LABELS(kind, T)                                                                        \
    IVDB_CONVERSION_LABEL(kind, T, 0) IVDB_CONVERSION_LABEL(kind, T, 1) IVDB_CONVERSION_LABEL(kind, T, 2)
#define IVDB_CONVERSION_LABEL(kind, T, type)                                                                   \
    convert_##kind##_##type : {                                                                                \
        T number;                                                                                              \
        std::memcpy(&number, unit, sizeof number);                                                             \
        *sp++ = slotAs<type>(number);                                                                          \
        pc += pc->length;                                                                                      \
        IVDB_NEXT();                                                                                           \
    }
    IVDB_UNIT_KINDS(IVDB_CONVERSION_LABELS)
#undef IVDB_CONVERSION_LABELS
#undef IVDB_CONVERSION_LABEL
    // A field's bits from the place's bit within unit, its unit as above.
#define IVDB_FIELD_LABELS(kind, T)                                                                             \
    IVDB_FIELD_LABEL(field, false, kind, T, 0) IVDB_FIELD_LABEL(field, false, kind, T, 1)                      \
    IVDB_FIELD_LABEL(field, false, kind, T, 2) IVDB_FIELD_LABEL(signedField, true, kind, T, 0)                 \
    IVDB_FIELD_LABEL(signedField, true, kind, T, 1) IVDB_FIELD_LABEL(signedField, true, kind, T, 2)
#define IVDB_FIELD_LABEL(name, sign, kind, T, type)                                                            \
    name##_##kind##_##type : {                                                                                 \
        const ReadPlace& place = placed.places[pc->value];                                                     \
        *sp++ = slotAs<type>(unitAs<T>(fieldBits(unit, place.shift, place.width, sign)));                      \
        pc += pc->length;                                                                                      \
        IVDB_NEXT();                                                                                           \
    }
    IVDB_UNIT_KINDS(IVDB_FIELD_LABELS)
#undef IVDB_FIELD_LABELS
#undef IVDB_FIELD_LABEL
noConversion:
    // No placed read has none.
    __builtin_unreachable();
readKeptOrThroughHandler:
    // A read of one word's member from the frame's own kept reads.
    if (pc->length == 1)
        goto checked_readKept;
    goto readThroughHandler;
checked_readMov: {
    const ReadPlace& place = placed.places[pc->number];
    if (!place.placed() || m_topFrame != m_baseFrame) [[unlikely]]
        goto readThroughHandler;
    storeRegister(static_cast<std::uint8_t>(pc->value), bitsOf(place.read(placed.first)));
    pc += pc->length;      
    IVDB_NEXT();
}
checked_readMovPlaced:
    storeRegister(static_cast<std::uint8_t>(pc->value), placed.bits(pc->number));
    pc += pc->length;      
    IVDB_NEXT();
readThroughHandler:
    pc = runHandler(program, pc, sp);
    IVDB_AFTER_HANDLER();
    IVDB_REAL_BINARY(IVDB_WITH_REGISTER)
    IVDB_REAL_BINARY(IVDB_WITH_READ)
    IVDB_REAL_BINARY(IVDB_WITH_PLACED_READ)
    IVDB_REAL_BINARY(IVDB_WITH_READS)
    IVDB_REAL_BINARY(IVDB_WITH_PLACED_READS)
    IVDB_COMPARISON(IVDB_BRANCH_TRUE)
    IVDB_COMPARISON(IVDB_BRANCH_FALSE)
    IVDB_REAL_CONSTANT(IVDB_READ_CONSTANT)
checked_call: {
    double arguments[FunctionIdEnumerationTraits::maxArgumentCount] = {};
    std::uint64_t* const first = sp - pc->number;
    for (std::uint32_t i = 0; i < pc->number; ++i)
        arguments[i] = realOf(first[i]);
    FunctionIdEnumerationTraits::call(FunctionId(static_cast<std::int32_t>(pc->value)), arguments);
    *first = bitsOf(arguments[0]);
    sp = first + 1;
    ++pc;
    IVDB_NEXT();
}
checked_sqrt:
    sp[-1] = bitsOf(std::sqrt(realOf(sp[-1])));
    ++pc;
    IVDB_NEXT();
checked_min:
    --sp;
    sp[-1] = bitsOf(FunctionIdEnumerationTraits::minimum(realOf(sp[-1]), realOf(sp[0])));
    ++pc;
    IVDB_NEXT();
checked_max:
    --sp;
    sp[-1] = bitsOf(FunctionIdEnumerationTraits::maximum(realOf(sp[-1]), realOf(sp[0])));
    ++pc;
    IVDB_NEXT();
checked_jump:
    pc = steps + pc->target;
    IVDB_NEXT();
checked_branchTrue:
    pc = *--sp != 0 ? steps + pc->target : pc + 1;
    IVDB_NEXT();
checked_branchFalse:
    pc = *--sp == 0 ? steps + pc->target : pc + 1;
    IVDB_NEXT();
checked_keepTrue:
    sp[-1] = truth(sp[-1] != 0);
    pc = sp[-1] != 0 ? steps + pc->target : pc + 1;
    IVDB_NEXT();
checked_keepFalse:
    sp[-1] = truth(sp[-1] != 0);
    pc = sp[-1] == 0 ? steps + pc->target : pc + 1;
    IVDB_NEXT();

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
    IVDB_BOTH(iShl, shiftedLeft(l, r))
    IVDB_BOTH(iShr, shiftedRight(l, r))

checked_switchCase: {
    // The check proved the case table and every case's target inside the
    // words, whose indexes are the steps'.
    const Word* const cases = program.words().data() + (pc - steps) + 1;
    const Word* const jump = caseJump(cases, pc->word.operand16(), *--sp);
    pc = jump == nullptr ? steps + pc->target : steps + (jump - program.words().data()) + 1 + jump->offset16();
    IVDB_NEXT();
}

#undef IVDB_NEXT
#undef IVDB_PLACES
#undef IVDB_AFTER_HANDLER
#undef IVDB_BINARY
#undef IVDB_BINARY_K
#undef IVDB_BOTH
#undef IVDB_UNARY
#undef IVDB_REAL_BINARY
#undef IVDB_WITH_REGISTER
#undef IVDB_CHECKED_READ
#undef IVDB_WITH_READ
#undef IVDB_WITH_PLACED_READ
#undef IVDB_WITH_READS
#undef IVDB_WITH_PLACED_READS
#undef IVDB_COMPARISON
#undef IVDB_READ_CONSTANT
#undef IVDB_REAL_CONSTANT
#undef IVDB_BRANCH_ON_READS
#undef IVDB_BRANCH_TRUE
#undef IVDB_BRANCH_FALSE
}

} // namespace Db::Vm
