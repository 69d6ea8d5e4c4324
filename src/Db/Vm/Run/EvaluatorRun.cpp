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
    const Nesting nesting(*this);
    handlerOf(step->word)(*this, step->word);
    return steps + (m_position - words);
}

Evaluator::End Evaluator::runChecked(const Program& program, Evaluator* on, ContextFrame* frame, const void* owner)
{
    Evaluator own(Borrowed{}, frame, owner);
    Evaluator& e = on != nullptr ? *on : own;
    program.refuse();
    e.m_baseFrame = e.m_topFrame; // a fresh evaluator holds no frame
    // The places of the reads the words make, kept by the frame while its
    // buffer and layout stay: a read of one is a load while the run stays at
    // the frame it started from. A handler may evaluate another formula over
    // the same frame or move the top frame, so they are asked for again
    // after every handler.
    static constexpr ReadPlace noPlaces[Program::maxReads] = {};
    static_assert(Program::maxReads <= ContextFrame::maxKeptPlaces);
    const std::uint64_t readsKey = e.m_frame != nullptr ? program.readsKey() : 0;
    // Finding them lays out members, which may evaluate the formulas of
    // their lengths.
    const auto keptPlaces = [&]() __attribute__((always_inline)) {
        if (e.m_frame->readPlacesKept(readsKey)) [[likely]]
            return e.m_frame->placesKept();
        const Nesting nesting(e);
        return e.m_frame->keepReadPlaces(readsKey, program.reads().data(), program.reads().size());
    };
#define IVDB_PLACES() (readsKey != 0 ? keptPlaces() : ContextFrame::ReadPlaces{nullptr, noPlaces, false})
    ContextFrame::ReadPlaces placed = IVDB_PLACES();

    // Each step goes to its label through the table of the way the reads
    // go: the checked labels test each place and the top frame, the placed
    // ones read.
#define IVDB_CHECKED_LABEL(name, placed, needs, pushes, operation, left, right, jump) &&checked_##name,
#define IVDB_PLACED_LABEL(name, placed, needs, pushes, operation, left, right, jump) &&checked_##placed,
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
    std::uint64_t* sp = e.m_stack; // one past the top value

#define IVDB_NEXT() goto* table[static_cast<std::uint8_t>(pc->op)]
// After a step through a handler: the places again, and the table they
// take. Steps of their own are taken from the start or not at all.
#define IVDB_AFTER_HANDLER()                                                                                  \
    do {                                                                                                      \
        sp = e.stackEnd();                                                                                    \
        placed = IVDB_PLACES();                                                                               \
        table = !program.placedStepsApart() && placed.bytewise && e.m_topFrame == e.m_baseFrame ? placedTable \
                                                                                          : checkedTable;     \
        IVDB_NEXT();                                                                                          \
    } while (false)

    using Op = Program::Op;
    using Source = Program::Source;
    using Jump = Program::Jump;
    // A raw double read's bits from its place into bits, while the run is
    // at the frame it started from; false for a read that goes through its
    // handler instead.
    const auto rawRead = [&](std::size_t number, std::uint64_t& bits) __attribute__((always_inline)) {
        const ReadPlace& place = placed.places[number];
        if (!place.placed() || e.m_topFrame != e.m_baseFrame) [[unlikely]]
            return false;
        bits = bitsOf(place.read(placed.first));
        return true;
    };
    // The steps that compute, one macro a form: each label computes its
    // step's operation as the list of steps defines it (compute, in
    // StepOperations.h), over the operands from the places the list gives,
    // which the form's macro checks. l is the left operand, r the right one.
    // A raw double read without its place, or away from the base frame,
    // goes through its handler, and the operation's own step follows.
// Both operands from the stack.
#define IVDB_STACK(name)                                                                                      \
    checked_##name : {                                                                                        \
        static_assert(Program::hasForm(Op::name, Source::stack, Source::stack, Jump::none));                  \
        const std::uint64_t r = *--sp;                                                                        \
        sp[-1] = compute<Program::operationOf(Op::name)>(sp[-1], r);                                          \
        ++pc;                                                                                                 \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }
// The left operand from the stack, the right one the step's value.
#define IVDB_K(name)                                                                                          \
    checked_##name : {                                                                                        \
        static_assert(Program::hasForm(Op::name, Source::stack, Source::value, Jump::none));                  \
        sp[-1] = compute<Program::operationOf(Op::name)>(sp[-1], pc->value);                                  \
        pc += pc->length;                                                                                     \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }
// The one operand from the stack.
#define IVDB_UNARY(name)                                                                                      \
    checked_##name : {                                                                                        \
        static_assert(Program::hasForm(Op::name, Source::stack, Source::none, Jump::none));                   \
        sp[-1] = compute<Program::operationOf(Op::name)>(sp[-1]);                                             \
        ++pc;                                                                                                 \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }
// The right operand from register number.
#define IVDB_R(name)                                                                                          \
    checked_##name : {                                                                                        \
        static_assert(Program::hasForm(Op::name, Source::stack, Source::reg, Jump::none));                    \
        sp[-1] = compute<Program::operationOf(Op::name)>(sp[-1], e.registerValue(pc->number));                \
        pc += Program::pairLength;                                                                            \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }
// The right operand from raw double read number.
#define IVDB_M(name)                                                                                          \
    checked_##name : {                                                                                        \
        static_assert(Program::hasForm(Op::name, Source::stack, Source::read, Jump::none));                   \
        std::uint64_t r;                                                                                      \
        if (!rawRead(pc->number, r)) [[unlikely]]                                                             \
            goto readThroughHandler;                                                                          \
        sp[-1] = compute<Program::operationOf(Op::name)>(sp[-1], r);                                          \
        pc += pc->length;                                                                                     \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }                                                                                                         \
    checked_##name##Placed : {                                                                                \
        sp[-1] = compute<Program::operationOf(Op::name)>(sp[-1], placed.bits(pc->number));                    \
        pc += pc->length;                                                                                     \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }
// Both operands from raw double reads: number, then value.
#define IVDB_MM(name)                                                                                         \
    checked_##name : {                                                                                        \
        static_assert(Program::hasForm(Op::name, Source::read, Source::readByValue, Jump::none));             \
        std::uint64_t l, r;                                                                                   \
        if (!rawRead(pc->number, l) || !rawRead(pc->value, r)) [[unlikely]]                                   \
            goto readThroughHandler;                                                                          \
        *sp++ = compute<Program::operationOf(Op::name)>(l, r);                                                \
        pc += pc->length;                                                                                     \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }                                                                                                         \
    checked_##name##Placed : {                                                                                \
        const std::uint64_t l = placed.bits(pc->number);                                                      \
        *sp++ = compute<Program::operationOf(Op::name)>(l, placed.bits(pc->value));                           \
        pc += pc->length;                                                                                     \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }
// The left operand from raw double read number, the right one the step's
// value.
#define IVDB_MK(name)                                                                                         \
    checked_##name : {                                                                                        \
        static_assert(Program::hasForm(Op::name, Source::read, Source::value, Jump::none));                   \
        std::uint64_t l;                                                                                      \
        if (!rawRead(pc->number, l)) [[unlikely]]                                                             \
            goto readThroughHandler;                                                                          \
        *sp++ = compute<Program::operationOf(Op::name)>(l, pc->value);                                        \
        pc += pc->length;                                                                                     \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }                                                                                                         \
    checked_##name##Placed : {                                                                                \
        *sp++ = compute<Program::operationOf(Op::name)>(placed.bits(pc->number), pc->value);                  \
        pc += pc->length;                                                                                     \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }
// A comparison of two raw double reads (number, then value) and the branch
// after it: to target when its result is what the step's jump asks.
#define IVDB_MM_BRANCH(name)                                                                                  \
    checked_##name : {                                                                                        \
        static_assert(Program::hasForm(Op::name, Source::read, Source::readByValue,                           \
                                       Program::definitionOf(Op::name).jump));                                \
        constexpr bool holds = Program::definitionOf(Op::name).jump == Jump::ifTrue;                          \
        std::uint64_t l, r;                                                                                   \
        if (!rawRead(pc->number, l) || !rawRead(pc->value, r)) [[unlikely]]                                   \
            goto readThroughHandler;                                                                          \
        const bool taken = (compute<Program::operationOf(Op::name)>(l, r) != 0) == holds;                     \
        pc = taken ? steps + pc->target : pc + pc->length;                                                    \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }                                                                                                         \
    checked_##name##Placed : {                                                                                \
        constexpr bool holds = Program::definitionOf(Op::name).jump == Jump::ifTrue;                          \
        const std::uint64_t l = placed.bits(pc->number);                                                      \
        const bool taken = (compute<Program::operationOf(Op::name)>(l, placed.bits(pc->value)) != 0) == holds; \
        pc = taken ? steps + pc->target : pc + pc->length;                                                    \
        goto* table[static_cast<std::uint8_t>(pc->op)];                                                       \
    }

    IVDB_NEXT();

checked_end:
    // An evaluator of the run's own ends with the run; one given is left
    // as execute leaves it: its stack, and the top frame back at the base
    // frame, as resetTopFrame does.
    if (on != nullptr) {
        e.m_top = static_cast<std::int32_t>(sp - e.m_stack) - 1;
        e.m_topFrame = e.m_baseFrame;
        if (e.m_topHeld.get() != nullptr)
            e.m_topHeld = e.m_baseHeld;
    }
    return sp != e.m_stack ? End{sp[-1], true} : End{0, false};
checked_generic:
    pc = e.runHandler(program, pc, sp);
    IVDB_AFTER_HANDLER();
checked_nop:
    ++pc;
    IVDB_NEXT();
checked_push:
    *sp++ = pc->value;
    pc += pc->length;
    IVDB_NEXT();
checked_loadRegister:
    *sp++ = e.registerValue(pc->number);
    ++pc;
    IVDB_NEXT();
checked_mov:
    e.storeRegister(pc->number, *--sp);
    ++pc;
    IVDB_NEXT();
checked_readDouble: {
    std::uint64_t bits;
    if (!rawRead(pc->number, bits)) [[unlikely]]
        goto readThroughHandler;
    *sp++ = bits;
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
    if (e.m_topFrame != e.m_baseFrame || e.m_topFrame == nullptr ||
        !e.m_topFrame->readKeptMember(static_cast<std::int32_t>(word.operand32()), indexed,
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
    if (!place.placed() || e.m_topFrame != e.m_baseFrame) [[unlikely]]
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
    if (!place.placed() || e.m_topFrame != e.m_baseFrame || static_cast<std::uint32_t>(sp[-1]) >= place.count)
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
#define IVDB_CONVERSION_LABELS(kind, T)                                                                       \
    IVDB_CONVERSION_LABEL(kind, T, 0) IVDB_CONVERSION_LABEL(kind, T, 1) IVDB_CONVERSION_LABEL(kind, T, 2)
#define IVDB_CONVERSION_LABEL(kind, T, type)                                                                  \
    convert_##kind##_##type : {                                                                               \
        T number;                                                                                             \
        std::memcpy(&number, unit, sizeof number);                                                            \
        *sp++ = slotAs<type>(number);                                                                         \
        pc += pc->length;                                                                                     \
        IVDB_NEXT();                                                                                          \
    }
    IVDB_UNIT_KINDS(IVDB_CONVERSION_LABELS)
#undef IVDB_CONVERSION_LABELS
#undef IVDB_CONVERSION_LABEL
    // A field's bits from the place's bit within unit, its unit as above.
#define IVDB_FIELD_LABELS(kind, T)                                                                            \
    IVDB_FIELD_LABEL(field, false, kind, T, 0) IVDB_FIELD_LABEL(field, false, kind, T, 1)                     \
    IVDB_FIELD_LABEL(field, false, kind, T, 2) IVDB_FIELD_LABEL(signedField, true, kind, T, 0)                \
    IVDB_FIELD_LABEL(signedField, true, kind, T, 1) IVDB_FIELD_LABEL(signedField, true, kind, T, 2)
#define IVDB_FIELD_LABEL(name, sign, kind, T, type)                                                           \
    name##_##kind##_##type : {                                                                                \
        const ReadPlace& place = placed.places[pc->value];                                                    \
        *sp++ = slotAs<type>(unitAs<T>(fieldBits(unit, place.shift, place.width, sign)));                     \
        pc += pc->length;                                                                                     \
        IVDB_NEXT();                                                                                          \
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
    std::uint64_t bits;
    if (!rawRead(pc->number, bits)) [[unlikely]]
        goto readThroughHandler;
    e.storeRegister(static_cast<std::uint8_t>(pc->value), bits);
    pc += pc->length;      
    IVDB_NEXT();
}
checked_readMovPlaced:
    e.storeRegister(static_cast<std::uint8_t>(pc->value), placed.bits(pc->number));
    pc += pc->length;      
    IVDB_NEXT();
readThroughHandler:
    pc = e.runHandler(program, pc, sp);
    IVDB_AFTER_HANDLER();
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

checked_switchCase: {
    // The check proved the case table and every case's target inside the
    // words, whose indexes are the steps'.
    const Word* const cases = program.words().data() + (pc - steps) + 1;
    const Word* const jump = caseJump(cases, pc->word.operand16(), *--sp);
    pc = jump == nullptr ? steps + pc->target : steps + (jump - program.words().data()) + 1 + jump->offset16();
    IVDB_NEXT();
}

    // One operand.
    IVDB_UNARY(sqrt) IVDB_UNARY(iToF) IVDB_UNARY(uToF) IVDB_UNARY(fToI) IVDB_UNARY(iNeg) IVDB_UNARY(fNeg)
    IVDB_UNARY(notL)

    // Both operands from the stack.
    IVDB_STACK(min) IVDB_STACK(max) IVDB_STACK(iAdd) IVDB_STACK(iSub) IVDB_STACK(iMul) IVDB_STACK(iAnd)
    IVDB_STACK(iOr) IVDB_STACK(iXor) IVDB_STACK(fAdd) IVDB_STACK(fSub) IVDB_STACK(fMul) IVDB_STACK(fDiv)
    IVDB_STACK(iEq) IVDB_STACK(iNe) IVDB_STACK(iLt) IVDB_STACK(iGt) IVDB_STACK(iLe) IVDB_STACK(iGe) IVDB_STACK(uLt)
    IVDB_STACK(uGt) IVDB_STACK(uLe) IVDB_STACK(uGe) IVDB_STACK(fEq) IVDB_STACK(fNe) IVDB_STACK(fLt) IVDB_STACK(fGt)
    IVDB_STACK(fLe) IVDB_STACK(fGe) IVDB_STACK(iAndL) IVDB_STACK(iOrL) IVDB_STACK(iShl) IVDB_STACK(iShr)

    // The right operand the step's value (K).
    IVDB_K(iAddK) IVDB_K(iSubK) IVDB_K(iMulK) IVDB_K(iAndK) IVDB_K(iOrK) IVDB_K(iXorK) IVDB_K(fAddK) IVDB_K(fSubK)
    IVDB_K(fMulK) IVDB_K(fDivK) IVDB_K(iEqK) IVDB_K(iNeK) IVDB_K(iLtK) IVDB_K(iGtK) IVDB_K(iLeK) IVDB_K(iGeK)
    IVDB_K(uLtK) IVDB_K(uGtK) IVDB_K(uLeK) IVDB_K(uGeK) IVDB_K(fEqK) IVDB_K(fNeK) IVDB_K(fLtK) IVDB_K(fGtK)
    IVDB_K(fLeK) IVDB_K(fGeK) IVDB_K(iAndLK) IVDB_K(iOrLK) IVDB_K(iShlK) IVDB_K(iShrK)

    // The right operand from a register (R).
    IVDB_R(fAddR) IVDB_R(fSubR) IVDB_R(fMulR) IVDB_R(fDivR) IVDB_R(fEqR) IVDB_R(fNeR) IVDB_R(fLtR) IVDB_R(fGtR)
    IVDB_R(fLeR) IVDB_R(fGeR) IVDB_R(minR) IVDB_R(maxR)

    // The right operand from a raw double read (M).
    IVDB_M(fAddM) IVDB_M(fSubM) IVDB_M(fMulM) IVDB_M(fDivM) IVDB_M(fEqM) IVDB_M(fNeM) IVDB_M(fLtM) IVDB_M(fGtM)
    IVDB_M(fLeM) IVDB_M(fGeM) IVDB_M(minM) IVDB_M(maxM)

    // Both operands from raw double reads (MM).
    IVDB_MM(fAddMM) IVDB_MM(fSubMM) IVDB_MM(fMulMM) IVDB_MM(fDivMM) IVDB_MM(fEqMM) IVDB_MM(fNeMM) IVDB_MM(fLtMM)
    IVDB_MM(fGtMM) IVDB_MM(fLeMM) IVDB_MM(fGeMM) IVDB_MM(minMM) IVDB_MM(maxMM)

    // The left operand from a raw double read, the right one the step's value (MK).
    IVDB_MK(fAddMK) IVDB_MK(fSubMK) IVDB_MK(fMulMK) IVDB_MK(fDivMK) IVDB_MK(fEqMK) IVDB_MK(fNeMK) IVDB_MK(fLtMK)
    IVDB_MK(fGtMK) IVDB_MK(fLeMK) IVDB_MK(fGeMK)

    // Comparisons of two raw double reads and the branch after them (MMT, MMF).
    IVDB_MM_BRANCH(fEqMMT) IVDB_MM_BRANCH(fNeMMT) IVDB_MM_BRANCH(fLtMMT) IVDB_MM_BRANCH(fGtMMT)
    IVDB_MM_BRANCH(fLeMMT) IVDB_MM_BRANCH(fGeMMT) IVDB_MM_BRANCH(fEqMMF) IVDB_MM_BRANCH(fNeMMF)
    IVDB_MM_BRANCH(fLtMMF) IVDB_MM_BRANCH(fGtMMF) IVDB_MM_BRANCH(fLeMMF) IVDB_MM_BRANCH(fGeMMF)
#undef IVDB_NEXT
#undef IVDB_PLACES
#undef IVDB_AFTER_HANDLER
#undef IVDB_STACK
#undef IVDB_K
#undef IVDB_UNARY
#undef IVDB_R
#undef IVDB_M
#undef IVDB_MM
#undef IVDB_MK
#undef IVDB_MM_BRANCH
}

} // namespace Db::Vm
